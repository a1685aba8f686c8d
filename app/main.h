#pragma once

class QWidget;

// The application's entry routine: prepares logging and error capture, then builds
// the root into the view the engine hosts. The host's command-line arguments are not read.
void appMain(QWidget *view);
