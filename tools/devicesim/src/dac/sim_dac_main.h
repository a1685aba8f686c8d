#pragma once

class QCoreApplication;

namespace devicesim {

// Whether the command line asks for the DAC ("--kind dac" or "--kind=dac").
bool wantsDacKind(int argc, char **argv);
// velmora-devicesim --kind dac: serves one simulated DAC until interrupted.
int runDacSimulator(QCoreApplication &app);

} // namespace devicesim
