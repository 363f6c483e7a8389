#!/usr/bin/python3
# The window as a screen reader meets it: under Xvfb, on a private session bus with accessibility
# switched on, the accessible tree is read and driven through the accessibility bus (pyatspi).
# The transport buttons are named buttons whose press action starts, pauses and stops a run on the
# test JACK server, the sliders, groups and progress bar have names, the panel toggles tell their
# state, and a file run shows its progress as a value.
# Usage (inside dbus-run-session): test_accessibility_bus.py TREVALIN LANGUAGE SPEECH_WAV
import os
import socket
import subprocess
import sys
import tempfile
import time

EXE, LANGUAGE, SPEECH = sys.argv[1], int(sys.argv[2]), sys.argv[3]

# What the window says, by language (Portuguese 91, English 31).
TEXTS = {
    91: dict(play="Iniciar", pause="Pausar", stop="Parar", running="A processar", paused="Em pausa",
             strength="Força do efeito", volume="Volume", source="Origem do áudio",
             destination="Destino do áudio", file="Ficheiro WAVE", progress="Progresso do ficheiro",
             time_plot="Representação temporal do sinal de entrada",
             spectrum_plot="Representação espectral do sinal de entrada",
             browse="Procurar...", ok="Ok", file_title="Trevalin - Ficheiro de origem", source_field="Origem"),
    31: dict(play="Start", pause="Pause", stop="Stop", running="Running", paused="Paused",
             strength="Effect strength", volume="Volume", source="Audio source",
             destination="Audio destination", file="WAVE file", progress="File progress",
             time_plot="Input signal over time", spectrum_plot="Input signal spectrum",
             browse="Browse...", ok="OK", file_title="Trevalin - Source file", source_field="Source"),
}[LANGUAGE]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
        if shown_windows:
            print("  windows:", shown_windows(), flush=True)
    return condition


# Set once the application is on the bus: its windows, for the failures' messages.
shown_windows = None


def wait_for(probe, what, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            value = probe()
        except Exception:  # the tree changes under the reader while the window works
            value = None
        if value:
            return value
        time.sleep(0.1)
    check(False, "timed out waiting for " + what)
    return None


def start_display():
    # A display of its own, away from the usual numbers; one whose socket does not answer is passed over.
    for number in range(300 + os.getpid() % 500, 1000):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1024x900x24", "-nolisten", "tcp", "-noreset"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if server.poll() is not None:
                break
            try:
                with socket.socket(socket.AF_UNIX) as probe:
                    probe.connect("/tmp/.X11-unix/X%d" % number)
                return server, ":%d" % number
            except OSError:
                time.sleep(0.1)
        server.terminate()
        server.wait()
    sys.exit("no display could be started")


def write_settings(home):
    folder = os.path.join(home, ".config", "Kestrun Research", "Trevalin")
    os.makedirs(folder)
    with open(os.path.join(folder, "Config.ini"), "w") as ini:
        ini.write("""[AudioIO]
PlayBackDeviceName=system
PlayBackDeviceId=0
PlayBackDeviceChannels=1
RecordDeviceName=system
RecordDeviceId=0
RecordDeviceChannels=2
SampleRate=44100
BufferSize=1024
NmrBuffers=3
APINumber=3

[GUI]
timeVis=true
specVis=false
advnVis=true
interfaceLanguage=%d

[Settings]
currentMode=0
currentVolume=80
currentEffect=0
currentBypass=false
firstExecution=false

[IniInfo]
IniVersion=1
""" % LANGUAGE)


def descendants(root):
    # Breadth first, so that the main window's controls come before those of deeper panels.
    queue = [root]
    while queue:
        node = queue.pop(0)
        yield node
        try:
            queue.extend(node[i] for i in range(node.childCount))
        except Exception:
            pass


def find(root, role=None, name=None, prefix=None):
    for node in descendants(root):
        try:
            if role and node.getRoleName() not in role:
                continue
            if name is not None and node.name != name:
                continue
            if prefix is not None and not node.name.startswith(prefix):
                continue
            return node
        except Exception:
            continue
    return None


def actions(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def press(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    check(False, "%s has no %s action" % (node.name, name))
    return False


def states(node):
    return node.getState()


def main():
    display_server, display = start_display()
    subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + display], check=True)
    # What a desktop does when the user switches a screen reader on.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], check=True, stdout=subprocess.DEVNULL)
    os.environ["DISPLAY"] = display
    import pyatspi

    home = tempfile.mkdtemp()
    write_settings(home)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(home, "trevalin.log"), "w")
    app = subprocess.Popen([EXE], env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        run(pyatspi, app)
    finally:
        # Asked to end, so that the JACK client and the display's lock go with them.
        for process in (app, display_server):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        log.close()
        if failures:
            with open(os.path.join(home, "trevalin.log")) as text:
                print(text.read())


def run(pyatspi, app):
    desktop = pyatspi.Registry.getDesktop(0)

    def application():
        for i in range(desktop.childCount):
            child = desktop[i]
            if child is not None and child.get_process_id() == app.pid:
                return child
        return None

    trevalin = wait_for(application, "the window on the accessibility bus", 30)
    if not trevalin:
        return
    global shown_windows

    def shown_windows():
        try:
            return [(w.getRoleName(), w.name, [n.name for n in descendants(w) if n.getRoleName() == "label"][:3])
                    for w in (trevalin[i] for i in range(trevalin.childCount))]
        except Exception as error:
            return str(error)
    window = wait_for(lambda: find(trevalin, role=("frame",), prefix="Trevalin"), "the main window")
    if not window:
        return

    # The transport: named buttons with a press action, greyed as drawn.
    play = wait_for(lambda: find(window, role=("push button", "toggle button"), name=TEXTS["play"]), "Play")
    pause = find(window, role=("push button", "toggle button"), name=TEXTS["pause"])
    stop = find(window, role=("push button", "toggle button"), name=TEXTS["stop"])
    if not (check(play, "Play is a named button") and check(pause, "Pause is a named button") and
            check(stop, "Stop is a named button")):
        return
    for button in (play, pause, stop):
        check("Press" in actions(button), "%s has a press action: %s" % (button.name, actions(button)))
    check(not states(pause).contains(pyatspi.STATE_SENSITIVE), "Pause is disabled while stopped")
    check(not states(stop).contains(pyatspi.STATE_SENSITIVE), "Stop is disabled while stopped")

    # Sliders, groups and the progress bar by what they are.
    check(find(window, role=("slider",), name=TEXTS["strength"]), "the strength slider is named")
    check(find(window, role=("slider",), name=TEXTS["volume"]), "the volume slider is named")
    source = find(window, role=("panel", "grouping"), name=TEXTS["source"])
    check(source, "the source choices are a titled group")
    check(find(window, role=("panel", "grouping"), name=TEXTS["destination"]),
          "the destination choices are a titled group")
    progress = find(window, role=("progress bar",), name=TEXTS["progress"])
    check(progress, "the progress bar is named")

    # The panel toggles: expanded or collapsed as the panels are.
    time_toggle = find(window, role=("toggle button", "push button"), name=TEXTS["time_plot"])
    spectrum_toggle = find(window, role=("toggle button", "push button"), name=TEXTS["spectrum_plot"])
    if check(time_toggle and spectrum_toggle, "the panel toggles are named buttons"):
        check(states(time_toggle).contains(pyatspi.STATE_EXPANDED), "the time panel reads as expanded")
        check(states(spectrum_toggle).contains(pyatspi.STATE_COLLAPSED), "the spectrum panel reads as collapsed")
        check("Toggle" in actions(spectrum_toggle), "a panel toggle has a toggle action")
        press(spectrum_toggle, "Toggle")
        wait_for(lambda: states(spectrum_toggle).contains(pyatspi.STATE_EXPANDED), "the spectrum panel to open")

    def jack_ports():
        listed = subprocess.run(["jack_lsp"], capture_output=True, text=True).stdout
        return [line for line in listed.splitlines() if line.startswith("Trevalin")]

    # Press starts a run on the JACK server; the play button's name and the title say so.
    press(play, "Press")
    running = "%s (%s)" % (TEXTS["play"], TEXTS["running"])
    wait_for(lambda: play.name == running, "the play button to read " + running)
    check(states(play).contains(pyatspi.STATE_CHECKED), "Play reads as pressed while running")
    check(TEXTS["running"] in window.name, "the title says the run is on: " + window.name)
    check(states(pause).contains(pyatspi.STATE_SENSITIVE), "Pause is enabled while running")
    wait_for(jack_ports, "the run's ports on the JACK server")

    press(pause, "Press")
    paused = "%s (%s)" % (TEXTS["play"], TEXTS["paused"])
    wait_for(lambda: play.name == paused, "the play button to read " + paused)
    check(states(pause).contains(pyatspi.STATE_CHECKED), "Pause reads as pressed while paused")
    check(TEXTS["paused"] in window.name, "the title says the run is paused: " + window.name)

    press(stop, "Press")
    wait_for(lambda: play.name == TEXTS["play"], "the play button to read " + TEXTS["play"])
    wait_for(lambda: not states(stop).contains(pyatspi.STATE_SENSITIVE), "Stop to be disabled once stopped")
    # The title may count the run's xruns still, on a busy machine.
    check(window.name.startswith("Trevalin") and TEXTS["running"] not in window.name and
          TEXTS["paused"] not in window.name, "the title no longer tells a run: " + window.name)

    # A file run: chosen through the file dialogs, its progress a value that grows.
    file_choice = find(source, role=("radio button",), name=TEXTS["file"]) if source else None
    if not check(file_choice, "the source group holds the WAVE file choice"):
        return
    press(file_choice, "Press")
    chooser = wait_for(lambda: find(trevalin, role=("dialog",), name=TEXTS["file_title"]), "the file dialog")
    if not chooser:
        return
    browse = find(chooser, role=("push button",), name=TEXTS["browse"])
    check(browse.queryComponent().grabFocus(), "the browse button takes the focus")
    wait_for(lambda: states(browse).contains(pyatspi.STATE_FOCUSED), "the browse button's focus")
    # Its press opens a modal dialog, which would hold the action's answer: pressed by key instead.
    pyatspi.Registry.generateKeyboardEvent(0, " ", pyatspi.KEY_STRING)

    def open_dialog():
        for i in range(trevalin.childCount):
            child = trevalin[i]
            if child.getRoleName() in ("dialog", "file chooser") and child.name != TEXTS["file_title"]:
                return child
        return None

    opener = wait_for(open_dialog, "the open file dialog")
    if not opener:
        return
    name_field = wait_for(lambda: next((n for n in descendants(opener) if n.getRoleName() == "text" and
                                        states(n).contains(pyatspi.STATE_EDITABLE) and
                                        states(n).contains(pyatspi.STATE_FOCUSED)), None),
                          "the file name field")
    if not name_field:
        return
    name_field.queryEditableText().setTextContents(SPEECH)
    # Qt's own button, in the window's language.
    open_button = wait_for(lambda: next((n for n in descendants(opener) if n.getRoleName() == "push button" and
                                         n.name in ("Open", "Abrir") and
                                         states(n).contains(pyatspi.STATE_SENSITIVE)), None),
                           "the open dialog's Open button")
    if not open_button:
        return
    press(open_button, "Press")
    wait_for(lambda: open_dialog() is None, "the open file dialog to close")
    ok = find(chooser, role=("push button",), name=TEXTS["ok"])
    wait_for(lambda: states(ok).contains(pyatspi.STATE_SENSITIVE), "the file dialog's Ok")
    press(ok, "Press")
    wait_for(lambda: chooser not in [trevalin[i] for i in range(trevalin.childCount)], "the file dialog to close")
    # The window's source field, named by its caption, shows the file.
    source_field = find(window, role=("text",), name=TEXTS["source_field"])
    wait_for(lambda: source_field.queryText().getText(0, -1) == os.path.basename(SPEECH), "the file as the source")

    value = progress.queryValue()
    check(value.maximumValue == 100 and value.minimumValue == 0, "the progress runs from 0 to 100")
    press(play, "Press")
    wait_for(lambda: play.name == running, "the file run to start")
    grown = []
    if not wait_for(lambda: grown.append(progress.queryValue().currentValue) or grown[-1] >= 2, "the progress to grow during the file run", 30):
        print("  the progress bar read", sorted(set(grown)), "and Play", play.name)
    press(stop, "Press")
    wait_for(lambda: play.name == TEXTS["play"], "the file run to stop")


if __name__ == "__main__":
    main()
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("all checks passed")
