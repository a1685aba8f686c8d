"""The real program against the device simulator under Xvfb: minimise, restore and close its window.

  lifecycle_e2e.py APP SIMULATOR OUT

Minimised, the app stops polling the player within one poll interval (and its heartbeat falls
back to the 30-second beat); restored, it checks the connection, refreshes the capabilities and
polls again; closed, it tells the player that it leaves (/service/disConnect is the last request
the player sees) and exits with 0 and no sanitizer report. Runs on an X server without a window
manager: x_window.py plays that part. Needs Debian's python3 with python3-xlib.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_window  # noqa: E402

HOST = "127.0.0.236"
SN = "SIM-LIFE-236"
POLL_INTERVAL_MS = 2000
# Generous: a sanitized build on a loaded machine starts slowly. A wait that succeeds ends early.
SCALE = float(os.environ.get("VELMORA_TEST_WAIT_SCALE", "5"))
REMOTE_INPUT_POLL = "/remote-input/poll"
DISCONNECT = "/service/disConnect"
CAPABILITIES = "/service/capabilities"
# What the 2-second foreground poll and the foreground heartbeat ask.
POLL_PATHS = (REMOTE_INPUT_POLL, "/music/now_playing/v2", "/music/current_playlist/current_playing", "/music/progress",
              "/service/ping")
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:", "Segmentation fault")


class Failure(Exception):
    pass


def now_ms():
    return int(time.time() * 1000)


def wait_for(what, condition, seconds):
    deadline = time.monotonic() + seconds * SCALE
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what)


def read_record(path, strict=False):
    """The record's lines. While the simulator writes, a read may catch a line half written: such
    a line is left for the next read unless `strict` (the simulator is idle then)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    entries = []
    for line in data.split(b"\n")[:-1]:
        if not line.strip():
            continue
        try:
            entries.append(json.loads(line))
        except ValueError:
            if strict:
                raise Failure("unreadable record line: %r" % line[:200])
    return entries


def since(entries, start_ms, path=None):
    return [e for e in entries if e["ms"] >= start_ms and (path is None or e["path"] == path)]


def read_log(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def write_saved_player(data_home):
    """The preferences a user has after a first connection to the player."""
    folder = os.path.join(data_home, "com.velmora", "velmorahome")
    os.makedirs(folder, exist_ok=True)
    device = json.dumps({"name": "Study", "address": HOST, "port": 5000, "model": "VX-100", "sn": SN,
                         "lastConnectedTime": time.strftime("%Y-%m-%dT%H:%M:%S.000")}, separators=(",", ":"))

    def ini_text(text):
        return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'

    with open(os.path.join(folder, "preferences.ini"), "w", encoding="utf-8") as f:
        f.write("[General]\n")
        f.write("last_connected_device=" + ini_text(device) + "\n")
        f.write("recent_devices=" + ini_text("[" + device + "]") + "\n")
        f.write("privacy_policy_accepted_version=1\n")


def run(app, simulator, out):
    os.makedirs(out, exist_ok=True)
    sandbox = tempfile.mkdtemp(prefix="velmora-lifecycle-")
    env = dict(os.environ)
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(sandbox, name.lower())
        os.makedirs(env[name], exist_ok=True)
    env["HOME"] = sandbox
    write_saved_player(env["XDG_DATA_HOME"])

    # Everything of this run stays in its own folder until the end; the artifacts are copies.
    record = os.path.join(sandbox, "lifecycle_record.jsonl")
    app_log_path = os.path.join(sandbox, "lifecycle_app.log")
    sim_log = open(os.path.join(sandbox, "lifecycle_devicesim.log"), "w")
    sim = subprocess.Popen([simulator, "--address", HOST, "--sn", SN, "--name", "Study", "--songs", "20",
                            "--features", "httpNowPlayingV2,httpRemoteInput", "--record", record],
                           stdout=sim_log, stderr=subprocess.STDOUT)
    app_log = open(app_log_path, "w")
    proc = None
    try:
        def simulator_ready():
            if sim.poll() is not None:
                raise Failure("the simulator ended: " + read_log(sim_log.name).strip())
            return os.path.exists(record) and "Press Ctrl-C" in read_log(sim_log.name)

        wait_for("the simulator", simulator_ready, 10)
        proc = subprocess.Popen([app], env=env, stdout=app_log, stderr=subprocess.STDOUT)
        d = display.Display()
        window = wait_for("a viewable velmorahome window", lambda: x_window.find_viewable(d, "velmorahome"), 20)

        # Connected and in front: the foreground poll runs.
        wait_for("two remote-input polls", lambda: len(since(read_record(record), 0, REMOTE_INPUT_POLL)) >= 2, 40)
        before = read_record(record)
        print("connected: %d requests so far, %d remote-input polls" % (len(before), len(since(before, 0, REMOTE_INPUT_POLL))))

        # Minimised: hidden. Nothing more is asked within one interval after the app knew it.
        x_window.minimize(d, window)
        wait_for("the app to log that it is hidden", lambda: "App hidden" in read_log(app_log_path), 20)
        hidden_at = now_ms()
        log = read_log(app_log_path)
        if "HTTP前台设备轮询停止: app_hidden" not in log:
            raise Failure("the foreground poll did not stop with app_hidden")
        watch_seconds = 4 * POLL_INTERVAL_MS / 1000
        time.sleep(watch_seconds)
        late = [e for e in since(read_record(record, strict=True), hidden_at + POLL_INTERVAL_MS) if e["path"] in POLL_PATHS]
        if late:
            raise Failure("polls while minimised, more than one interval after hiding: %s" % [e["target"] for e in late])
        print("minimised: no poll or heartbeat in %.0f s after the first interval" % (watch_seconds - POLL_INTERVAL_MS / 1000))

        # Restored: resumed, with the foreground check, a capabilities refresh and the poll again.
        restored_at = now_ms()
        x_window.restore(d, window)
        wait_for("the app to log its resume", lambda: "App resumed, validating WebSocket state" in read_log(app_log_path), 20)
        wait_for("a capabilities refresh after the restore",
                 lambda: since(read_record(record), restored_at, CAPABILITIES), 20)
        wait_for("two remote-input polls after the restore",
                 lambda: len(since(read_record(record), restored_at, REMOTE_INPUT_POLL)) >= 2, 20)
        after = since(read_record(record), restored_at)
        print("restored: %d requests, %d remote-input polls" % (len(after), len(since(after, 0, REMOTE_INPUT_POLL))))
        subprocess.run(["import", "-window", hex(window), os.path.join(out, "lifecycle_restored.png")], check=False)

        # Closed: detached. The player is told, the process ends cleanly.
        x_window.close(d, window)
        try:
            code = proc.wait(timeout=30 * SCALE)
        except subprocess.TimeoutExpired:
            raise Failure("the app did not exit after its window closed")
        proc = None
        log = read_log(app_log_path)
        if code != 0:
            raise Failure("exit code %d after closing the window" % code)
        for mark in SANITIZER_MARKS:
            if mark in log:
                raise Failure("sanitizer report in the app's output: " + mark)
        if "App detached, cleaning up resources" not in log:
            raise Failure("no detached line in the log")
        entries = read_record(record, strict=True)
        if not entries or entries[-1]["path"] != DISCONNECT:
            raise Failure("the last request is not %s: %s" % (DISCONNECT, [e["target"] for e in entries[-5:]]))
        print("closed: exit code 0, last request %s" % entries[-1]["target"].split("?")[0])
    finally:
        if proc is not None:
            proc.kill()
            proc.wait()
        sim.send_signal(signal.SIGTERM)
        try:
            sim.wait(timeout=10)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait()
        app_log.close()
        sim_log.close()
        for name in ("lifecycle_record.jsonl", "lifecycle_app.log", "lifecycle_devicesim.log"):
            if os.path.exists(os.path.join(sandbox, name)):
                shutil.copy(os.path.join(sandbox, name), os.path.join(out, name))
        shutil.rmtree(sandbox, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        run(*sys.argv[1:])
    except Failure as failure:
        print("FAIL: %s" % failure)
        log = os.path.join(sys.argv[3], "lifecycle_app.log")
        if os.path.exists(log):
            print("---- app log (last lines)")
            print("\n".join(read_log(log).splitlines()[-60:]))
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
