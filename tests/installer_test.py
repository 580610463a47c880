#!/usr/bin/env python3
"""The Windows installer, run silently under Wine in a scratch prefix.

One step per CTest test (tests/installer.cmake runs them in order):

  prefix      a fresh Wine prefix, and a snapshot of its files and registry
  install     a silent install: every staged file where it belongs, with the
              staged bytes, nothing else written; the uninstall key's values
  blackbox    the Windows black-box test programs against the installed
              module, loaded from its installed place
  reinstall   a silent install over the first: the same as after the first
  uninstall   a silent uninstall: files and registry as before the install
  busy        the same with a module loaded by a running program: Setup
              changes nothing and fails, whichever format's module it is;
              the uninstall leaves the modules to the next restart
  folders     an install over the previous one to other folders, then
              uninstalled: files and registry as before
  refused     folders that are no full paths: Setup fails, nothing changed

The prefix's registry is read from its files (system.reg, user.reg,
userdef.reg), which Wine writes when the prefix's server ends: every step
waits for that before it looks.
"""

import argparse
import json
import ntpath
import os
import re
import select
import shutil
import subprocess
import sys
import time
import zipfile

UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrel"
PROGRAM_FILES = "C:\\Program Files"
COMMON_FILES = "C:\\Program Files\\Common Files"
DEFAULT_VST2 = PROGRAM_FILES + "\\VSTPlugins"
DEFAULT_INSTALL = PROGRAM_FILES + "\\Ostrel"
REGISTRY_FILES = ("system.reg", "user.reg", "userdef.reg")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# --------------------------------------------------------------------------
# Wine


def wine_program(name):
    found = shutil.which(name)
    if found:
        return found
    if os.access("/usr/lib/wine/" + name, os.X_OK):
        return "/usr/lib/wine/" + name
    raise Failure(name + " not found (Debian package wine64)")


class Prefix:
    def __init__(self, path):
        self.path = os.path.abspath(path)
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=self.path, WINEDEBUG="-all",
                        # No Mono or Gecko downloads, no dialogs asking for them.
                        WINEDLLOVERRIDES="mscoree=;mshtml=")
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        self.wine = wine_program("wine64")
        self.wineserver = wine_program("wineserver")

    def run(self, *args, timeout=300):
        """Runs a Windows program, waits until every program it started has
        ended and the prefix's server with them (so the registry is on
        disk), and gives the program's status and output."""
        result = subprocess.run([self.wine, *args], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        self.wait()
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def wait(self):
        subprocess.run([self.wineserver, "-w"], env=self.env, check=False, timeout=300)

    def start(self):
        """A lasting server, its services started with no pipe attached:
        programs run after this end without waiting for the server."""
        subprocess.run([self.wineserver, "-p"], env=self.env, check=False,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([self.wine, "wineboot"], env=self.env, check=False,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run_in_session(self, *args, timeout=300):
        """Runs a Windows program on the lasting server: gives its status and
        output as soon as it ends."""
        result = subprocess.run([self.wine, *args], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def stop(self):
        """Ends the lasting server and every program on it; the registry is
        on disk then."""
        subprocess.run([self.wineserver, "-k"], env=self.env, check=False, stderr=subprocess.DEVNULL)
        self.wait()

    def unix(self, windows_path):
        """The Linux path of a C:\\ path in the prefix."""
        drive, rest = ntpath.splitdrive(windows_path)
        check(drive.upper() == "C:", "not on drive C: " + windows_path)
        parts = [p for p in rest.split("\\") if p]
        return os.path.join(self.path, "drive_c", *parts)

    def windows(self, unix_path):
        relative = os.path.relpath(unix_path, os.path.join(self.path, "drive_c"))
        return "C:\\" + relative.replace("/", "\\")


# --------------------------------------------------------------------------
# Snapshots: every file and folder of drive C:, every registry value


def read_registry(path):
    """Wine's registry file as {key: {value name: data}}; the keys' times
    are left out."""
    keys = {}
    current = None
    with open(path, encoding="utf-8", errors="surrogateescape") as text:
        lines = iter(text.read().split("\n"))
    for line in lines:
        while line.endswith("\\") and not line.startswith("["):
            line = line[:-1] + next(lines, "").lstrip()
        if line.startswith("["):
            name = line[1:line.rindex("]")].replace("\\\\", "\\")
            current = keys.setdefault(name, {})
        elif current is not None and line and not line.startswith(("#", ";")):
            if line.startswith("@="):
                current["@"] = line[2:]
            elif line.startswith('"'):
                end = 1
                while line[end] != '"':
                    end += 2 if line[end] == "\\" else 1
                current[line[1:end]] = line[end + 2:]
    # Wine writes a key without values only when it has no subkeys: every
    # key above a written one is there too.
    for name in list(keys):
        while "\\" in name:
            name = name.rsplit("\\", 1)[0]
            keys.setdefault(name, {})
    return keys


def snapshot(prefix):
    files = {}
    drive = os.path.join(prefix.path, "drive_c")
    for folder, subfolders, names in os.walk(drive):
        for name in subfolders + names:
            full = os.path.join(folder, name)
            info = os.lstat(full)
            kind = "folder" if os.path.isdir(full) and not os.path.islink(full) else "file"
            files[prefix.windows(full)] = [kind, info.st_size if kind == "file" else 0, info.st_mtime_ns]
    registry = {}
    for name in REGISTRY_FILES:
        for key, values in read_registry(os.path.join(prefix.path, name)).items():
            registry[name + ":" + key] = values
    return {"files": files, "registry": registry}


# What Wine itself rewrites whenever its server starts (device enumeration,
# the session's times): not the installer's doing.
VOLATILE_KEYS = (
    "system.reg:System\\CurrentControlSet\\Control\\Class\\",
    "system.reg:System\\CurrentControlSet\\Enum\\",
    "system.reg:Hardware\\",
    "system.reg:Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
)


def volatile(key):
    return key.startswith(VOLATILE_KEYS)


def differences(before, after):
    """Lines naming each file, folder, registry key and value that differs."""
    lines = []
    for path in sorted(set(before["files"]) | set(after["files"])):
        old, new = before["files"].get(path), after["files"].get(path)
        if old is None:
            lines.append("added %s %s" % (new[0], path))
        elif new is None:
            lines.append("removed %s %s" % (old[0], path))
        elif old[0] != new[0] or (old[0] == "file" and old != new):
            lines.append("changed %s %s" % (new[0], path))
    for key in sorted(set(before["registry"]) | set(after["registry"])):
        if volatile(key):
            continue
        old, new = before["registry"].get(key), after["registry"].get(key)
        if old is None:
            lines.append("added key %s %s" % (key, json.dumps(new)))
        elif new is None:
            lines.append("removed key %s" % key)
        else:
            for value in sorted(set(old) | set(new)):
                if old.get(value) != new.get(value):
                    lines.append("value %s [%s]: %s -> %s" % (key, value, old.get(value), new.get(value)))
    return lines


def save(data, path):
    with open(path, "w") as out:
        json.dump(data, out)


def load(path):
    with open(path) as text:
        return json.load(text)


# --------------------------------------------------------------------------
# What the installer is to do


def staged_files(stage):
    """The staged files, relative to the stage, with / between folders."""
    staged = []
    for folder, _, names in os.walk(stage):
        for name in names:
            staged.append(os.path.relpath(os.path.join(folder, name), stage).replace(os.sep, "/"))
    return staged


# The stage's folder of each format.
FORMAT_FOLDERS = ("vst2", "vst3", "clap", "lv2")


def target_of(relative, vst2, install):
    """Where a staged file belongs, given the VST 2 and the install folder."""
    top, _, rest = relative.partition("/")
    rest = rest.replace("/", "\\")
    if top == "vst2":
        return vst2 + "\\" + rest
    if top == "vst3":
        return COMMON_FILES + "\\VST3\\" + rest
    if top == "clap":
        return COMMON_FILES + "\\CLAP\\" + rest
    if top == "lv2":
        return COMMON_FILES + "\\LV2\\" + rest
    check("/" not in relative, "staged file %s belongs to no component the test knows" % relative)
    return install + "\\" + relative


def expected_files(stage, vst2, install):
    targets = {target_of(r, vst2, install): os.path.join(stage, r) for r in staged_files(stage)}
    targets[install + "\\uninstall.exe"] = None
    return targets


def folders_created(paths, existing):
    """Every folder that holding these files needs, that is not there yet."""
    created = set()
    for path in paths:
        folder = ntpath.dirname(path)
        while folder not in existing and ntpath.dirname(folder) != folder:
            created.add(folder)
            folder = ntpath.dirname(folder)
    return created


def same_bytes(one, other):
    with open(one, "rb") as a, open(other, "rb") as b:
        return a.read() == b.read()


def check_installed(prefix, args, before, vst2, install):
    """The files and folders that the install added are exactly those it is
    to add, with the staged bytes and times."""
    after = snapshot(prefix)
    expected = expected_files(args.stage, vst2, install)
    existing = {p for p, (kind, _, _) in before["files"].items() if kind == "folder"}
    expected_folders = folders_created(expected, existing)
    changes = differences(before, after)
    added_files = {line.split(" ", 2)[2] for line in changes if line.startswith("added file ")}
    added_folders = {line.split(" ", 2)[2] for line in changes if line.startswith("added folder ")}
    other = [line for line in changes if not line.startswith(("added file ", "added folder "))
             and not line.startswith("added key system.reg:" + UNINSTALL_KEY)]
    report = "\n  ".join(changes)
    check(added_files == set(expected),
          "installed files %s, expected %s" % (sorted(added_files), sorted(expected)))
    check(added_folders == expected_folders,
          "created folders %s, expected %s" % (sorted(added_folders), sorted(expected_folders)))
    check(not other, "the install changed more than its files and its key:\n  " + report)
    for target, source in sorted(expected.items()):
        if source is None:
            continue
        installed = prefix.unix(target)
        check(same_bytes(installed, source), "%s does not hold the bytes of %s" % (target, source))
        # makensis on Linux keeps a file's time to two seconds, as FAT does.
        lag = os.stat(source).st_mtime - os.stat(installed).st_mtime
        check(0 <= lag < 2, "%s does not keep the staged file's time (%+g s)" % (target, -lag))
    # Every file is the zip's: the zip's folder holds the formats' files
    # without the stage's folder for each.
    with zipfile.ZipFile(args.zip) as archive:
        top = {n.split("/", 1)[0] for n in archive.namelist()}
        check(len(top) == 1, "%s holds more than one folder: %s" % (args.zip, sorted(top)))
        folder = top.pop()
        for relative in staged_files(args.stage):
            first, _, rest = relative.partition("/")
            packed = folder + "/" + (rest if first in FORMAT_FOLDERS else relative)
            check(packed in archive.namelist(), "%s holds no %s" % (args.zip, packed))
            with open(prefix.unix(target_of(relative, vst2, install)), "rb") as installed:
                check(installed.read() == archive.read(packed),
                      "the installed %s is not the one in %s" % (relative, args.zip))
    print("installed:")
    for target in sorted(expected):
        print("  %s (%d bytes)" % (target, os.stat(prefix.unix(target)).st_size))
    return after, expected


def check_uninstall_key(prefix, args, vst2, install, expected):
    registry = {}
    for key, values in read_registry(os.path.join(prefix.path, "system.reg")).items():
        registry[key.lower()] = (key, values)
    check(UNINSTALL_KEY.lower() in registry, "no key HKLM\\" + UNINSTALL_KEY)
    check(("software\\wow6432node\\" + UNINSTALL_KEY[len("Software\\"):]).lower() not in registry,
          "the uninstall key is in the 32-bit view")
    key, values = registry[UNINSTALL_KEY.lower()]
    print("[%s]" % key)
    for name in sorted(values):
        print('  "%s"=%s' % (name, values[name]))

    def string(text):
        return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'

    size = sum(os.stat(prefix.unix(target)).st_size for target in expected)
    wanted = {
        "DisplayName": string("Ostrel"),
        "DisplayVersion": string(args.version),
        "Publisher": string("Tarnwick"),
        "EstimatedSize": "dword:%08x" % ((size + 1023) // 1024),
        "InstallLocation": string(install),
        "UninstallString": string('"%s\\uninstall.exe"' % install),
        "QuietUninstallString": string('"%s\\uninstall.exe" /S' % install),
        "NoModify": "dword:00000001",
        "NoRepair": "dword:00000001",
        "Vst2Folder": string(vst2),
    }
    if any(t.startswith(COMMON_FILES + "\\VST3\\") for t in expected):
        wanted["Vst3Folder"] = string(COMMON_FILES + "\\VST3")
    if any(t.startswith(COMMON_FILES + "\\CLAP\\") for t in expected):
        wanted["ClapFolder"] = string(COMMON_FILES + "\\CLAP")
    if any(t.startswith(COMMON_FILES + "\\LV2\\") for t in expected):
        wanted["Lv2Folder"] = string(COMMON_FILES + "\\LV2")
    for name, value in wanted.items():
        check(values.get(name) == value, "%s is %s, expected %s" % (name, values.get(name), value))
    unknown = set(values) - set(wanted) - {n + "Created" for n in wanted}
    check(not unknown, "unexpected values in the uninstall key: %s" % sorted(unknown))


# --------------------------------------------------------------------------
# Steps


def step_prefix(prefix, args):
    if os.path.exists(prefix.path):
        subprocess.run([prefix.wineserver, "-k"], env=prefix.env, check=False)
        shutil.rmtree(prefix.path)
    status, output = prefix.run("wineboot", "-i")
    check(os.path.exists(os.path.join(prefix.path, "system.reg")),
          "wineboot made no prefix (status %d):\n%s" % (status, output))
    # Wine's first start in a new prefix still adds keys of its own: the
    # snapshot is taken after it, as every later step starts.
    prefix.run("wineboot")
    save(snapshot(prefix), os.path.join(args.work, "before.json"))
    print("scratch prefix %s" % prefix.path)


def install(prefix, args, *options):
    """A silent install; Setup ends only when it is done (also when it runs
    an earlier install's uninstaller, which it waits for)."""
    setup = os.path.join(args.work, os.path.basename(args.setup))
    shutil.copyfile(args.setup, setup)
    prefix.start()
    try:
        status, output = prefix.run_in_session(setup, "/S", *options)
    finally:
        prefix.stop()
    os.remove(setup)
    check(status == 0, "setup %s exited with %d:\n%s" % (" ".join(options), status, output))


def uninstall(prefix, install_folder):
    uninstaller = install_folder + "\\uninstall.exe"
    check(os.path.isfile(prefix.unix(uninstaller)), "no " + uninstaller)
    status, output = prefix.run(uninstaller, "/S")
    check(status == 0, "%s /S exited with %d:\n%s" % (uninstaller, status, output))


def step_install(prefix, args):
    before = load(os.path.join(args.work, "before.json"))
    install(prefix, args)
    _, expected = check_installed(prefix, args, before, DEFAULT_VST2, DEFAULT_INSTALL)
    check_uninstall_key(prefix, args, DEFAULT_VST2, DEFAULT_INSTALL, expected)


def step_blackbox(prefix, args):
    module = DEFAULT_VST2 + "\\ostrel.dll"
    check(os.path.isfile(prefix.unix(module)), "no " + module)
    # The programs find the module at a path relative to their own folder:
    # they are copied into the folder from which that path leads to the
    # installed module, with the test modules forced to one kernel where they
    # look for them.
    up, _, tail = args.module_from_programs.replace("/", "\\").rpartition("..\\")
    check(tail == "ostrel.dll" and not up.replace("..\\", ""),
          "the programs look for the module at %s, which no folder below the VST 2 folder leads to"
          % args.module_from_programs)
    folder = DEFAULT_VST2
    for _ in range(up.count("..\\") + 1):
        folder += "\\blackbox-programs"
    programs = prefix.unix(folder)
    os.makedirs(programs)
    prefix.start()
    try:
        check(len(args.forced) == len(args.forced_from_programs),
              "each --forced module needs its --forced-from-programs path")
        for forced, relative in zip(args.forced, args.forced_from_programs):
            copy = os.path.join(programs, *relative.split("/"))
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copyfile(forced, copy)
        failed = []
        for program in args.programs:
            copy = os.path.join(programs, os.path.basename(program))
            shutil.copyfile(program, copy)
            status, output = prefix.run_in_session(copy, "--gtest_brief=1")
            if not output:
                # Wine did not start it at all (see cmake/wine-run.sh):
                # once more, and only then.
                print("%s: Wine did not start it (status %d); starting it once more" % (copy, status))
                status, output = prefix.run_in_session(copy, "--gtest_brief=1")
            last = output.strip().splitlines()[-1:] or ["(no output)"]
            print("%s: status %d, %s" % (os.path.basename(program), status, last[0]))
            if status != 0 or "[  PASSED  ]" not in output:
                failed.append(os.path.basename(program))
                print(output)
        check(not failed, "failed against %s: %s" % (module, ", ".join(failed)))
    finally:
        prefix.stop()
        shutil.rmtree(prefix.unix(DEFAULT_VST2 + "\\blackbox-programs"))


SESSION_MANAGER = "system.reg:System\\CurrentControlSet\\Control\\Session Manager"
NSIS_COPY = re.compile(r"C:\\users\\[^\\]+\\Temp\\~nsu[^\\]*\.tmp(\\Un\.exe)?$")


def restart_deletions(snapshot_data):
    """The paths that Windows deletes at the next restart, in its order."""
    value = snapshot_data["registry"].get(SESSION_MANAGER, {}).get("PendingFileRenameOperations")
    if value is None:
        return []
    check(value.startswith('str(7):"') and value.endswith('"'), "PendingFileRenameOperations is " + value)
    escapes = {"\\": "\\", "0": "\0", '"': '"', "n": "\n", "t": "\t"}

    def unescape(match):
        code = match.group(1)
        return chr(int(code[1:], 16)) if code[0] == "x" else escapes.get(code, code)

    text = re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)", unescape, value[len('str(7):"'):-1])
    strings = text.split("\0")
    # Pairs of source and destination; no destination: a deletion.
    entries = []
    for source, destination in zip(strings[0::2], strings[1::2]):
        check(destination == "" and source.startswith("\\??\\"), "a restart would rename %s" % source)
        entries.append(source[len("\\??\\"):].rstrip("\\"))
    return entries


def check_as_before(prefix, args, what, held=()):
    """After an uninstall, the prefix as it was before the install, once
    Windows has restarted. Until then only what Windows is to delete at that
    restart may stay: the files in HELD (a host had them loaded) with the
    folders the install made for them, and the NSIS uninstaller's copy of
    itself, %TEMP%\\~nsuN.tmp\\Un.exe, which cannot delete itself while it
    runs. Windows works through its list in order: a folder's last entry
    must come after everything in it."""
    before = load(os.path.join(args.work, "before.json"))
    after = snapshot(prefix)
    left = differences(before, after)
    existing = {p for p, (kind, _, _) in before["files"].items() if kind == "folder"}
    allowed = set(held) | folders_created(held, existing)
    added = {line.split(" ", 2)[2] for line in left if line.startswith(("added file ", "added folder "))}
    copies = {path for path in added if NSIS_COPY.match(path)}
    pending = "value %s [PendingFileRenameOperations]" % SESSION_MANAGER
    unexplained = [line for line in left if not line.startswith(pending)
                   and not (line.startswith(("added file ", "added folder ")) and line.split(" ", 2)[2]
                            in allowed | copies)]
    check(not unexplained, "%s left behind:\n  %s" % (what, "\n  ".join(unexplained)))
    check(added == allowed | copies and len(copies) == 2,
          "%s left %s, expected %s and its copy in %%TEMP%%" % (what, sorted(added), sorted(allowed)))
    deletions = restart_deletions(after)
    for path in sorted(added):
        check(path in deletions, "%s left %s, which a restart does not delete: %s" % (what, path, deletions))
        last = len(deletions) - 1 - deletions[::-1].index(path)
        inside = [i for i, other in enumerate(deletions) if other.startswith(path + "\\")]
        check(all(i < last for i in inside), "%s has Windows delete %s before what is in it: %s"
              % (what, path, deletions))
    check(set(deletions) == added, "a restart deletes %s, not %s" % (deletions, sorted(added)))
    print("%s left until the next restart: %s" % (what, ", ".join(sorted(added))))
    # A restart: Wine performs the pending deletions when it boots.
    prefix.run("wineboot", "-r")
    left = differences(before, snapshot(prefix))
    check(not left, "%s left behind after a restart:\n  %s" % (what, "\n  ".join(left)))


def step_uninstall(prefix, args):
    uninstall(prefix, DEFAULT_INSTALL)
    check_as_before(prefix, args, "the uninstall")


def step_reinstall(prefix, args):
    before = load(os.path.join(args.work, "before.json"))
    install(prefix, args)
    _, expected = check_installed(prefix, args, before, DEFAULT_VST2, DEFAULT_INSTALL)
    check_uninstall_key(prefix, args, DEFAULT_VST2, DEFAULT_INSTALL, expected)


class Holder:
    """The module held loaded by a running program, as a host holds it."""

    def __init__(self, prefix, holder, module):
        self.process = subprocess.Popen([prefix.wine, holder, module], env=prefix.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        ready, _, _ = select.select([self.process.stdout], [], [], 60)
        line = self.process.stdout.readline().decode("utf-8", "replace") if ready else ""
        if not line.startswith("holding "):
            self.release()
            raise Failure("the holder did not load %s: %s" % (module, line))

    def release(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


def wait_for_uninstaller_copy(prefix, timeout=120):
    """Until the uninstaller's copy of itself (Un.exe, started by
    uninstall.exe, which ends at once) has ended."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        running = False
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as text:
                    command = text.read()
                with open("/proc/%s/environ" % pid, "rb") as text:
                    environment = text.read().split(b"\0")
            except OSError:
                continue
            if b"Un.exe" in command and ("WINEPREFIX=" + prefix.path).encode() in environment:
                running = True
        if not running:
            return
        time.sleep(0.2)
    raise Failure("the uninstaller did not end within %d s" % timeout)


def installed_modules(args, vst2):
    """Where the install puts each format's module (the files a host loads)."""
    return sorted(target_of(r, vst2, None) for r in staged_files(args.stage)
                  if r.endswith((".dll", ".vst3", ".clap")))


def step_busy(prefix, args):
    """A host has an installed module loaded, of any format: Setup changes
    nothing and fails; the uninstall leaves the modules to be deleted at the
    next restart, with their folders."""
    install(prefix, args)
    installed = snapshot(prefix)
    modules = installed_modules(args, DEFAULT_VST2)
    setup = os.path.join(args.work, os.path.basename(args.setup))
    for module in modules:
        shutil.copyfile(args.setup, setup)
        prefix.start()
        try:
            holder = Holder(prefix, args.holder, module)
            try:
                status, output = prefix.run_in_session(setup, "/S")
            finally:
                holder.release()
        finally:
            prefix.stop()
            os.remove(setup)
        check(status != 0, "setup /S over %s in use exited with 0:\n%s" % (module, output))
        changed = differences(installed, snapshot(prefix))
        check(not changed, "setup over %s in use changed:\n  %s" % (module, "\n  ".join(changed)))
        print("setup /S with %s in use: status %d, nothing changed" % (module, status))

    prefix.start()
    try:
        holders = []
        try:
            for module in modules:
                holders.append(Holder(prefix, args.holder, module))
            status, output = prefix.run_in_session(DEFAULT_INSTALL + "\\uninstall.exe", "/S")
            wait_for_uninstaller_copy(prefix)
        finally:
            for holder in holders:
                holder.release()
    finally:
        prefix.stop()
    check(status == 0, "uninstall.exe /S exited with %d:\n%s" % (status, output))
    check_as_before(prefix, args, "the uninstall with %s in use" % ", ".join(modules), held=modules)


def step_folders(prefix, args):
    """An install over the default one, to folders of the user's: nothing
    of the first install stays, nothing is written elsewhere."""
    before = load(os.path.join(args.work, "before.json"))
    install(prefix, args)
    vst2 = "C:\\Audio Plugins\\VST 2\\Effects"
    install_folder = "C:\\Audio Tools\\Ostrel"
    # Wine quotes an argument with spaces as a whole ("/VST2=C:\\Audio
    # Plugins\\..."), as a user may; /D= takes the rest of the command line,
    # unquoted: its words go as arguments of their own.
    install(prefix, args, "/VST2=%s" % vst2, *("/D=%s" % install_folder).split(" "))
    _, expected = check_installed(prefix, args, before, vst2, install_folder)
    check_uninstall_key(prefix, args, vst2, install_folder, expected)
    uninstall(prefix, install_folder)
    check_as_before(prefix, args, "the uninstall")


# Folders that Setup must refuse before it changes anything.
REFUSED_OPTIONS = (
    ("a VST 2 folder without a drive", ["/VST2=Audio\\VST"]),
    ("an install folder without a drive", ["/D=Tools\\Ostrel"]),
)


def step_refused(prefix, args):
    before = load(os.path.join(args.work, "before.json"))
    for case, options in REFUSED_OPTIONS:
        setup = os.path.join(args.work, os.path.basename(args.setup))
        shutil.copyfile(args.setup, setup)
        prefix.start()
        try:
            status, output = prefix.run_in_session(setup, "/S", *options)
        finally:
            prefix.stop()
            os.remove(setup)
        check(status != 0, "%s (%s): setup exited with 0" % (case, " ".join(options)))
        changed = differences(before, snapshot(prefix))
        check(not changed, "%s (%s): setup changed\n  %s" % (case, " ".join(options), "\n  ".join(changed)))
        print("%s (%s): status %d, nothing changed" % (case, " ".join(options), status))


STEPS = {
    "prefix": step_prefix,
    "install": step_install,
    "blackbox": step_blackbox,
    "reinstall": step_reinstall,
    "uninstall": step_uninstall,
    "busy": step_busy,
    "folders": step_folders,
    "refused": step_refused,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("step", choices=STEPS)
    parser.add_argument("--work", required=True, help="the tests' folder; the prefix is WORK/prefix")
    parser.add_argument("--setup", required=True)
    parser.add_argument("--stage", required=True, help="the installer's staged files")
    parser.add_argument("--zip", required=True, help="the Windows zip package")
    parser.add_argument("--version", required=True)
    parser.add_argument("--forced", action="append", default=[],
                        help="a test module forced to one kernel (repeatable)")
    parser.add_argument("--holder", help="the program that holds a module loaded")
    parser.add_argument("--module-from-programs", help="the module's path relative to the programs")
    parser.add_argument("--forced-from-programs", action="append", default=[],
                        help="that module's path relative to them, in the same order")
    parser.add_argument("programs", nargs="*", help="the black-box test programs")
    args = parser.parse_intermixed_args()
    for path in (args.setup, args.stage, args.zip):
        if not os.path.exists(path):
            print("no %s; scripts/package.sh makes it" % path)
            return 1
    os.makedirs(args.work, exist_ok=True)
    try:
        STEPS[args.step](Prefix(os.path.join(args.work, "prefix")), args)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAILED: %s" % failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
