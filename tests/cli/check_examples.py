#!/usr/bin/env python3
"""Runs every trevalin-cli example of the README and of the man page's EXAMPLES in one sound session
and checks that each exits as the text says: 0, or 130 for a run that the text ends with Ctrl-C.

Usage: check_examples.py jack|pipewire CLI README H2M

An example runs in the session whose devices it names: pw-jack, PipeWire's own API, ALSA's "default"
and the destination "mic" need the PipeWire session; --api jack alone needs the JACK server; every
other example (files, pipes, and "card" with the API left to the program) runs in both. The remote
control's examples talk to a run to the microphone started for them in the PipeWire session. They run in
the order of the text in one folder holding the files they name, as a reader would type them, with
trevalin-cli on PATH and as build/cli/trevalin-cli."""

import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SPEECH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "speech", "speech16k.wav")
# A run to "mic" lasts until Ctrl-C: it is given this long to start, then interrupted.
MIC_SECONDS = 3
TIMEOUT = 90
CTRL_C_STATUS = 128 + signal.SIGINT
PROGRAM = re.compile(r"^(pw-jack )?(build/cli/)?trevalin-cli( |$)")


def commands_of_readme(text):
    """Shell commands that run the program: inline code spans, fenced or indented lines."""
    found = []
    for span in re.findall(r"`([^`\n]+)`", text):
        found.append(span)
    fenced = False
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.strip().startswith("```"):
            fenced = not fenced
        elif fenced or line.startswith("    "):
            command = line.strip()
            while command.endswith("\\") and i + 1 < len(lines):
                i += 1
                command = command[:-1] + " " + lines[i].strip()
            found.append(command)
        i += 1
    return found


def commands_of_h2m(text):
    section = text.split("[EXAMPLES]", 1)[1].split("\n[", 1)[0]
    return [line[3:].replace("\\-", "-") for line in section.split("\n") if line.startswith(".B ")]


def is_example(command):
    runs = PROGRAM.match(command) or re.search(r"\| trevalin-cli ", command)
    # A synopsis, an elided command ("...") or the bare name of a command is no example.
    synopsis = "[options]" in command or "SOURCE" in command or "..." in command
    return bool(runs) and not synopsis and command.strip() not in ("trevalin-cli", "trevalin-cli control")


def is_control(command):
    return shlex.split(command, comments=True)[1:2] == ["control"]


def session_of(command):
    words = shlex.split(command, comments=True)
    # The remote control talks to a run to the microphone.
    if is_control(command):
        return "pipewire"
    if command.startswith("pw-jack") or "pipewire" in words or "alsa" in words or words[-1] == "mic":
        return "pipewire"
    if "jack" in words:
        return "jack"
    return None  # both


def prepare(folder, cli):
    os.makedirs(os.path.join(folder, "build", "cli"))
    os.makedirs(os.path.join(folder, "bin"))
    os.makedirs(os.path.join(folder, "entrevistas"))
    os.makedirs(os.path.join(folder, "config"))
    for link in ("build/cli/trevalin-cli", "bin/trevalin-cli"):
        os.symlink(cli, os.path.join(folder, link))
    for name in ("voz.wav", "in.wav"):
        shutil.copy(SPEECH, os.path.join(folder, name))
    for name in ("a.wav", "b.wav"):
        shutil.copy(SPEECH, os.path.join(folder, "entrevistas", name))
    subprocess.run(["sox", "voz.wav", "entrevista.flac"], cwd=folder, check=True)


def run(command, folder, env):
    """The exit status of the command as a reader would see it."""
    until_ctrl_c = shlex.split(command, comments=True)[-1] == "mic"
    process = subprocess.Popen(["bash", "-o", "pipefail", "-c", command], cwd=folder, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    if until_ctrl_c:
        try:
            process.wait(MIC_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGINT)
    try:
        out, err = process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
    return process.returncode, CTRL_C_STATUS if until_ctrl_c else 0, err.decode(errors="replace")


def start_remote_run(folder, env):
    """A run to the microphone for the remote control's examples to talk to; None if none answers."""
    process = subprocess.Popen(["trevalin-cli", "--quiet", "card", "mic"], cwd=folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        status = subprocess.run(["trevalin-cli", "control", "status"], cwd=folder, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        if status == 0:
            return process
        time.sleep(0.2)
    os.killpg(process.pid, signal.SIGKILL)
    process.wait()
    return None


def stop_remote_run(process):
    os.killpg(process.pid, signal.SIGINT)
    process.wait(TIMEOUT)


def main():
    session, cli, readme, h2m = sys.argv[1:5]
    with open(readme, encoding="utf-8") as f:
        candidates = commands_of_readme(f.read())
    with open(h2m, encoding="utf-8") as f:
        candidates += commands_of_h2m(f.read())
    examples = []
    for command in candidates:
        if is_example(command) and command not in examples:
            examples.append(command)
    if len(examples) < 10:
        print("only %d examples found: the extraction no longer matches the documents" % len(examples))
        return 1
    failed = 0
    ran = 0
    remote = None
    with tempfile.TemporaryDirectory() as folder:
        prepare(folder, os.path.abspath(cli))
        env = dict(os.environ)
        env["PATH"] = os.path.join(folder, "bin") + os.pathsep + env["PATH"]
        env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
        for command in examples:
            wanted_session = session_of(command)
            if wanted_session not in (None, session):
                print("other session: %s" % command)
                continue
            if not is_control(command) and remote is not None:
                # The microphone is the next examples' to make.
                stop_remote_run(remote)
                remote = None
            if is_control(command) and remote is None:
                remote = start_remote_run(folder, env)
                if remote is None:
                    print("FAILED: no run to the microphone answered the remote control")
                    return 1
            started = time.monotonic()
            status, expected, err = run(command, folder, env)
            ran += 1
            verdict = "ok" if status == expected else "FAILED"
            failed += status != expected
            print("%s (exit %d, expected %d, %.1f s): %s" % (verdict, status, expected, time.monotonic() - started,
                                                            command))
            if status != expected:
                print("  " + err.strip().replace("\n", "\n  "))
        if remote is not None:
            stop_remote_run(remote)
    print("%d passed, %d failed" % (ran - failed, failed))
    return 1 if failed or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
