#!/usr/bin/env python3
"""Proves the Windows build under Wine, on this machine.

  python3 scripts/windows/wine-checks.py [--unit] [--text] [--desktop] [--installer] [--sync]

With no choice every check runs. Needs what `bash scripts/windows.sh` made in
build-windows/. Each check works in a Wine prefix of its own, made afresh in a
temporary folder; the desktop checks bring up a private Xvfb with icewm, and
every feed comes from a server on 127.0.0.1 that this script runs.
"""
import argparse
import http.server
import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
OUT = REPO / "build-windows"
WINE = "/usr/lib/wine/wine64" if Path("/usr/lib/wine/wine64").exists() else "wine64"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"

results = []


def report(name, ok, detail=""):
    results.append(ok)
    print(f"{'PASS' if ok else 'FAIL'}  {name}" + (f"  ({detail})" if detail else ""), flush=True)
    return ok


def wait_for(condition, seconds, step=0.25):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def version():
    text = (REPO / "CMakeLists.txt").read_text()
    return re.search(r"project\(hongyuetai VERSION ([0-9.]+)", text).group(1)


class Prefix:
    """A Wine prefix of its own, ended with everything it runs."""

    def __init__(self, root, env_extra=None):
        self.path = Path(root) / "prefix"
        self.env = dict(os.environ, WINEPREFIX=str(self.path), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", LANG="zh_CN.UTF-8", LC_ALL="C.UTF-8")
        self.env.update(env_extra or {})
        self.run(["wineboot", "-i"], timeout=180)
        self.wait()

    def run(self, args, timeout=120, cwd=None, env=None):
        return subprocess.run([WINE] + args, env=env or self.env, cwd=cwd, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")

    def start(self, args, cwd=None):
        return subprocess.Popen([WINE] + args, env=self.env, cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True)

    def wait(self):
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=180)

    def end(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)

    def drive_c(self):
        return self.path / "drive_c"

    def user_folder(self):
        users = self.drive_c() / "users"
        return next(p for p in users.iterdir() if p.name not in ("Public", "public"))

    def reg_text(self, key):
        """The key as `reg export` writes it: UTF-16, so any text survives the console's code page."""
        with tempfile.TemporaryDirectory() as folder:
            target = Path(folder) / "key.reg"
            self.run(["reg", "export", key, str(target), "/y"])
            return target.read_bytes().decode("utf-16", errors="replace") if target.exists() else ""

    def reg_value(self, key, name):
        out = self.run(["reg", "query", key, "/v", name]).stdout
        match = re.search(re.escape(name) + r"\s+REG_SZ\s+(.*)", out)
        return match.group(1).strip() if match else None


# ---- the cross-built unit tests ------------------------------------------------

# Cases that cannot run under Wine, and why.
CANNOT_RUN = {
    "ItemDateTest.ZonedTimesFollowTheLocalZoneAndItsSummerTime":
        "switches the local zone inside the process through TZ, which Qt's system zone on Windows does "
        "not read (the other date cases run: Wine starts in the zone they pin, UTC+8)",
    "ProxySetting.LoadsGoThroughTheConfiguredOrTheSystemsProxy":
        "sets the system's proxy through http_proxy, which is Linux's way; Windows keeps it in WinINet",
    # Qt's Schannel backend finds a server's own certificate chain with CertFindChainInStore,
    # a stub in Wine 8.0: the loopback TLS server (QSslServer) ends every handshake.
    "NetworkFetcherTest.ARefusedCertificateSaysWhyAndATrustedOneLoads":
        "serves TLS from this process, which Wine's Schannel cannot (CertFindChainInStore is a stub)",
    "FailedPassTipsTest.EachKindOfFailureReachesItsRowsTooltipUnchanged":
        "one of its sources is served over TLS from this process, which Wine's Schannel cannot "
        "(CertFindChainInStore is a stub)",
    "ButtonFacesTest.AnAmpersandOnlyUnderlinesTheLetterAfterIt":
        "Qt's offscreen platform under Wine finds no font with the caption's glyphs: every one draws "
        "as a box, so the marked and the plain caption differ by more than the underline",
    "SourcesWindowTest.AnAddressTypedWithoutASchemeIsStoredAsHttpsWhereHttpsAnswers":
        "serves https from this process, which Wine's Schannel cannot (CertFindChainInStore is a stub)",
}

# Executables that run on Qt's windows platform, with real native windows: Wine's
# null display driver gives them windows without an X display. Wine keeps QT_*
# variables from Windows programs, so the platform goes on the command line. Wine's
# MSHTML is left on for them, as a user's Wine has it, web engine or not.
NATIVE_WINDOWS = {"windows_tests": (["-platform", "windows"], {"WINEDLLOVERRIDES": "mscoree="})}


def unit_tests(work):
    tests = sorted((OUT / "tests").glob("*_tests.exe"))
    if not report("cross-built unit tests are there", bool(tests), str(OUT / "tests")):
        return
    if not report("the Windows-only tests are among them", all((OUT / "tests" / f"{name}.exe").exists()
                                                               for name in NATIVE_WINDOWS)):
        return
    # Wine takes its time zone from TZ when it starts: the one the date tests pin. The
    # MinGW C runtime reads TZ too, but only in the POSIX form (it takes "Asia/Shanghai"
    # for UTC): this form means UTC+8 to both.
    prefix = Prefix(work, {"QT_QPA_PLATFORM": "offscreen", "TZ": "CST-8"})
    prefix.run(["reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null", "/f"])
    prefix.wait()
    env = dict(prefix.env)
    env.pop("DISPLAY", None)
    for name, why in CANNOT_RUN.items():
        print(f"      left out: {name}: {why}")
    skip = "--gtest_filter=-" + ":".join(CANNOT_RUN)
    for exe in tests:
        started = time.monotonic()
        try:
            args, extra = NATIVE_WINDOWS.get(exe.stem, ([], {}))
            done = prefix.run([str(exe), "--gtest_brief=1", skip] + args, timeout=300, cwd=REPO,
                              env=dict(env, **extra))
            output, code = done.stdout, done.returncode
        except subprocess.TimeoutExpired:
            output, code = "timed out", -1
        passed = re.search(r"\[  PASSED  \] (\d+) test", output)
        skipped = re.search(r"\[  SKIPPED \] (\d+) test", output)
        failed = re.findall(r"^\[  FAILED  \] (\S+)", output, re.M)
        detail = (f"{passed.group(1) if passed else 0} passed, {len(failed)} failed, "
                  f"{skipped.group(1) if skipped else 0} skipped, {time.monotonic() - started:.0f} s")
        if code != 0 and not failed:
            detail += f", exit code {code}: " + output[-400:].replace("\n", " | ")
        report(f"under Wine: {exe.stem}", code == 0, detail)
        # Tests whose case depends on what this Wine has say which one they ran.
        for case in sorted(set(re.findall(r"^\[   CASE   \] (.*)$", output, re.M))):
            print(f"      case: {case.strip()}")
        for name in sorted(set(failed) - {"TEST"}):
            if not name.endswith(","):
                print(f"      failed: {name}")
    prefix.end()


# ---- the same text through both builds ------------------------------------------

def text_check(work):
    linux_probe = REPO / "build" / "tests" / "hyt_textprobe"
    if not linux_probe.exists():
        subprocess.run(["bash", "scripts/build.sh", "hyt_textprobe"], cwd=REPO, check=True)
    documents = sorted(str(p.relative_to(REPO)) for p in (REPO / "tests" / "fixtures").glob("*/*.xml"))
    linux = subprocess.run([str(linux_probe)] + documents, cwd=REPO, stdout=subprocess.PIPE, text=True).stdout
    prefix = Prefix(work)
    env = dict(prefix.env)
    env.pop("DISPLAY", None)
    windows = prefix.run([str(OUT / "tests" / "hyt_textprobe.exe")] + documents, cwd=REPO, env=env).stdout
    windows = windows.replace("\r\n", "\n")
    prefix.end()
    linux_lines = [l for l in linux.splitlines() if l]
    windows_lines = [l for l in windows.splitlines() if "\t" in l]
    differing = [a for a, b in zip(linux_lines, windows_lines) if a != b]
    same = linux_lines == windows_lines and len(linux_lines) > len(documents)
    report("Linux and Windows decode every fixture alike and fold alike", same,
           f"{len(linux_lines)} lines, {len(documents)} documents" + (f", first difference: {differing[:1]}" if differing else ""))
    console_text(work)


# ---- the console of a Chinese Windows -------------------------------------------------

def chinese_locale(root):
    """A zh_CN.UTF-8 locale made into a folder of its own (LOCPATH), so nothing on the host changes:
    Wine in it runs with the code pages of Chinese Windows, 936 for ANSI and OEM."""
    folder = Path(root) / "locales"
    folder.mkdir()
    # Exit code 1: made, with warnings about the locale's sources.
    made = subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", str(folder / "zh_CN.UTF-8")],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if made.returncode not in (0, 1):
        raise RuntimeError(f"localedef zh_CN.UTF-8: {made.stderr.strip()[-300:]}")
    return {"LOCPATH": str(folder), "LANG": "zh_CN.UTF-8", "LC_ALL": "zh_CN.UTF-8"}


def in_a_terminal(args, env):
    """What a terminal shows of the command (a pseudo-terminal, so Wine gives the program its console),
    without the console's cursor and title sequences. Wide, so no line is wrapped."""
    import fcntl, pty, struct, termios
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 250, 0, 0))
    process = subprocess.Popen(args, env=env, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    shown = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    code = process.wait(timeout=120)
    text = shown.decode("utf-8", errors="replace")
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", "", text)
    return code, text.replace("\r", "")


def console_text(work):
    """--help and a wrong option as a user of Chinese Windows reads them: in a console, in a console
    whose code page was changed (chcp 65001), and through a pipe (the ANSI code page, GBK): the
    Linux build's words, whole."""
    linux_exe = REPO / "build" / "hongyuetai"
    if not linux_exe.exists():
        subprocess.run(["bash", "scripts/build.sh", "hongyuetai"], cwd=REPO, check=True)
    linux_env = dict(os.environ, LC_ALL="C.UTF-8")
    linux_env.pop("DISPLAY", None)
    help_text = subprocess.run([str(linux_exe), "--help"], env=linux_env, stdout=subprocess.PIPE,
                               text=True).stdout
    wrong = subprocess.run([str(linux_exe), "--frob"], env=linux_env, stderr=subprocess.PIPE, text=True)
    if not report("the Linux build's help and option error are Chinese", "用法" in help_text
                  and "--frob" in wrong.stderr and wrong.returncode == 2):
        return
    root = Path(work) / "console"
    root.mkdir()
    prefix = Prefix(root, chinese_locale(root))
    env = dict(prefix.env)
    env.pop("DISPLAY", None)
    acp = prefix.reg_value(r"HKLM\System\CurrentControlSet\Control\Nls\CodePage", "ACP")
    report("Wine runs as Chinese Windows does, in code page 936", acp == "936", f"ACP {acp}")
    exe = str(OUT / "dist" / "hongyuetai" / "hongyuetai.exe")
    on_windows = "Z:" + exe.replace("/", "\\")

    def piped(args, stream):
        done = subprocess.run([WINE, exe] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=120)
        raw = done.stdout if stream == "out" else done.stderr
        return done.returncode, raw.decode("gbk", errors="replace").replace("\r\n", "\n")

    cases = [
        ("--help in a console", (0, help_text), in_a_terminal([WINE, "cmd", "/c", on_windows, "--help"], env)),
        ("a wrong option in a console changed to UTF-8 (chcp 65001)", (2, wrong.stderr),
         in_a_terminal([WINE, "cmd", "/c", "chcp", "65001", ">nul", "&", on_windows, "--frob"], env)),
        ("--help through a pipe, in GBK", (0, help_text), piped(["--help"], "out")),
        ("a wrong option through a pipe, in GBK", (2, wrong.stderr), piped(["--frob"], "err")),
    ]
    for name, (code, text), (got_code, got) in cases:
        same = got.strip("\n") == text.strip("\n")
        bad = sorted({c for c in got if c in "?\ufffd"})
        first = next((a + " | " + b for a, b in zip(got.splitlines(), text.splitlines()) if a != b), "")
        report(f"Chinese Windows: {name} shows the Linux build's words", same and got_code == code and not bad,
               f"exit code {got_code}" + (f", {bad}" if bad else "") + (f", first difference: {first}" if first else ""))
    prefix.end()


# ---- the desktop: Xvfb, icewm, the unpacked zip ------------------------------------

GBK_TITLES = ["国内要闻：经济稳中有进", "鸿雁传书，千里之外", "简体与繁體：测试"]
ATOM_TITLES = ["原子频道第一条", "原子频道第二条"]
LATER_TITLES = ["注销前的第一条", "注销前的第二条"]


def gbk_feed(port):
    items = "".join(f"<item><title>{t}</title><link>http://news.example/gbk/{i}</link>"
                    f"<pubDate>Tue, 22 Dec 2026 08:0{i}:00 +0800</pubDate></item>" for i, t in enumerate(GBK_TITLES))
    text = f'<?xml version="1.0" encoding="GBK"?>\n<rss version="2.0"><channel><title>国内</title>{items}</channel></rss>'
    return text.encode("gbk")


def later_feed(port):
    items = "".join(f"<item><title>{t}</title><link>http://news.example/later/{i}</link></item>"
                    for i, t in enumerate(LATER_TITLES))
    return f'<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0"><channel><title>后来</title>{items}</channel></rss>'.encode()


def atom_feed(port):
    entries = "".join(f'<entry><title>{t}</title><link href="http://news.example/atom/{i}"/>'
                      f"<updated>2026-12-22T0{i}:00:00Z</updated></entry>" for i, t in enumerate(ATOM_TITLES))
    return (f'<?xml version="1.0" encoding="utf-8"?>\n<feed xmlns="http://www.w3.org/2005/Atom">'
            f"<title>原子</title>{entries}</feed>").encode("utf-8")


class Feeds:
    """The loopback server: two feeds, and nothing else the program may ask for."""

    def __init__(self):
        self.requests = []
        feeds = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                feeds.requests.append(self.path)
                port = self.server.server_address[1]
                bodies = {"/gbk.xml": (gbk_feed(port), "text/xml"),
                          "/atom.xml": (atom_feed(port), "application/atom+xml"),
                          "/later.xml": (later_feed(port), "text/xml")}
                body, kind = bodies.get(self.path, (b"", None))
                self.send_response(200 if kind else 404)
                self.send_header("Content-Type", kind or "text/plain")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def close(self):
        self.server.shutdown()


class Desktop:
    """A private X display with icewm and its tray."""

    def __init__(self, work):
        self.display = self.free_display()
        self.env = dict(os.environ, DISPLAY=f":{self.display}", HOME=str(work))
        self.xvfb = subprocess.Popen(["Xvfb", f":{self.display}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for(lambda: Path(f"/tmp/.X11-unix/X{self.display}").exists(), 20)
        self.wm = subprocess.Popen(["icewm"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        # The tray is up when icewm's own windows are.
        wait_for(lambda: "icewm" in self.tool(["xwininfo", "-root", "-tree"]).lower(), 60)

    @staticmethod
    def free_display():
        for n in range(140, 400):
            if not Path(f"/tmp/.X{n}-lock").exists() and not Path(f"/tmp/.X11-unix/X{n}").exists():
                return n
        raise RuntimeError("no free X display")

    def tool(self, args):
        return subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, errors="replace", timeout=30).stdout

    def windows_named(self, name):
        ids = self.tool(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(name)}$"]).split()
        return [int(i) for i in ids]

    def geometry(self, window):
        out = self.tool(["xwininfo", "-id", str(window)])
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def viewable_windows(self):
        """The program's own top-level windows that are on the screen, named or not."""
        tree = self.tool(["xwininfo", "-root", "-children"])
        ids = [int(m.group(1), 16) for m in re.finditer(r"(0x[0-9a-f]+) .*\(\"hongyuetai\.exe\"", tree)]
        return [i for i in ids if "IsViewable" in self.tool(["xwininfo", "-id", str(i)])]

    def states(self, window):
        return self.tool(["xprop", "-id", str(window), "_NET_WM_STATE"])

    def click(self, x, y, repeat=1):
        self.tool(["xdotool", "mousemove", "--sync", str(x), str(y)])
        self.tool(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1"])

    def key(self, window, *keys):
        # Wine's windows take the keyboard once focused; icewm's activation alone does not give it them.
        self.tool(["xdotool", "windowfocus", "--sync", str(window)])
        self.tool(["xdotool", "key", "--clearmodifiers"] + list(keys))

    def close(self):
        for process in (self.wm, self.xvfb):
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=20)


def rows_of_a_copy(database, sql, with_log=True):
    """The rows of a query on a copy of rss.mdb (and its log), so the running program's file is never
    touched; none when the copy cannot be read."""
    with tempfile.TemporaryDirectory() as copy:
        for suffix in ("", "-wal") if with_log else ("",):
            source = Path(str(database) + suffix)
            if source.exists():
                shutil.copy(source, Path(copy) / ("rss.mdb" + suffix))
        try:
            db = sqlite3.connect(Path(copy) / "rss.mdb")
            rows = db.execute(sql).fetchall()
            db.close()
            return rows
        except sqlite3.Error:
            return []


def stored_titles(database):
    """The titles and links stored."""
    return rows_of_a_copy(database, "SELECT bt, lj FROM newrss")


def explorer_name(entry):
    """An entry's name as Explorer reads it: UTF-8 when flagged (bit 11), else the OEM/ANSI code page,
    936 on Chinese Windows (Python's zipfile reads unflagged names as 437)."""
    if entry.flag_bits & 0x800:
        return entry.filename
    return entry.filename.encode("cp437").decode("cp936", errors="replace")


def unzip_as_explorer(archive_path, folder):
    with zipfile.ZipFile(archive_path) as archive:
        entries = archive.infolist()
        unflagged = [e.filename for e in entries if not e.filename.isascii() and not e.flag_bits & 0x800]
        for entry in entries:
            target = Path(folder) / explorer_name(entry)
            if entry.is_dir():
                target.mkdir(parents=True, exist_ok=True)
                continue
            target.parent.mkdir(parents=True, exist_ok=True)
            with archive.open(entry) as source, open(target, "wb") as out:
                shutil.copyfileobj(source, out)
    return unflagged


def stage_portable(prefix, feeds, names_checked=False):
    folder = prefix.drive_c() / "hyt"
    unflagged = unzip_as_explorer(OUT / f"hongyuetai-{version()}-win64.zip", folder)
    program = folder / "hongyuetai"
    names_checked or report("every non-ASCII name in the zip is marked UTF-8, and Explorer's way unpacks the address list by its name",
           not unflagged and (program / "rss源地址.txt").is_file(),
           f"unmarked: {unflagged}" if unflagged else "")
    db = sqlite3.connect(program / "rss.mdb")
    # The delivered sources are on the internet: none of them may be read here.
    db.execute("DELETE FROM rssid")
    db.execute("INSERT INTO rssid (bt, lj, gx, bs) VALUES (?, ?, -1, 0)", ("国内GBK", feeds.url("/gbk.xml")))
    db.execute("INSERT INTO rssid (bt, lj, gx, bs) VALUES (?, ?, -1, 0)", ("原子Atom", feeds.url("/atom.xml")))
    db.commit()
    db.close()
    (program / "hongyuetai.ini").write_text(
        "[addresses]\n" + "".join(f"{key}={feeds.url('/' + key)}\n"
                                  for key in ("banner", "keywordFeed", "mail", "web", "promotionList")),
        encoding="utf-8")
    return program


def fake_browser(work):
    """Wine's browser launcher runs this instead of a real browser; it records each address."""
    record = Path(work) / "opened.txt"
    script = Path(work) / "fake-browser"
    script.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{record}"\n')
    script.chmod(0o755)
    return script, record


def desktop_checks(work):
    feeds = Feeds()
    desktop = Desktop(work)
    prefix = Prefix(work, {"DISPLAY": desktop.env["DISPLAY"], "HOME": str(work)})
    browser, opened = fake_browser(work)
    prefix.run(["reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v", "Browsers", "/d", str(browser), "/f"])
    prefix.run(["reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v", "Mailers", "/d", str(browser), "/f"])
    program = stage_portable(prefix, feeds)
    reader = prefix.start(["C:\\hyt\\hongyuetai\\hongyuetai.exe"], cwd=program)
    try:
        run_desktop_checks(desktop, prefix, program, feeds, opened, reader)
        prefix.end()
        locked_portable(work, feeds)
        restart_after_a_kill(work, feeds)
    finally:
        # Whatever failed, nothing is left running.
        for step in (prefix.end, desktop.close, feeds.close):
            try:
                step()
            except Exception as error:
                print(f"      cleaning up: {error!r}")


def locked_portable(work, feeds):
    """The zip unpacked where nothing can be made (Program Files, a locked stick): the folder is
    made immutable, which holds for root as well. The reader works from the profile instead."""
    root = Path(work) / "locked"
    root.mkdir()
    prefix = Prefix(root, {"QT_QPA_PLATFORM": "offscreen"})
    env = dict(prefix.env)
    env.pop("DISPLAY", None)
    program = stage_portable(prefix, feeds, names_checked=True)
    before = sorted(p.name for p in program.iterdir())
    subprocess.run(["chattr", "+i", str(program)], check=True)
    try:
        started = time.monotonic()
        reader = subprocess.Popen([WINE, "C:\\hyt\\hongyuetai\\hongyuetai.exe"], env=env, cwd=program,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        data = prefix.user_folder() / "AppData" / "Roaming" / "hongyuetai" / "rss.mdb"
        wanted = set(GBK_TITLES + ATOM_TITLES)
        stored = wait_for(lambda: data.exists() and wanted <= {t for t, _ in stored_titles(data)}, 60)
        # Without a display (Wine's null driver) no window of the reader's is made; past its
        # first three seconds its autostart question is open.
        time.sleep(max(0.0, 4 - (time.monotonic() - started)))
        quit = subprocess.run([WINE, "C:\\hyt\\hongyuetai\\hongyuetai.exe", "--quit"], env=env, cwd=program,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        ended = wait_for(lambda: reader.poll() is not None, 15)
        prefix.end()
        reader.wait(timeout=30)
        after = sorted(p.name for p in program.iterdir())
    finally:
        subprocess.run(["chattr", "-i", str(program)])
    report("a portable folder nothing can be made in: the pass's items are stored in the profile's copy",
           bool(stored) and after == before, f"{data}" + ("" if after == before else f", the folder changed: {after}"))
    report("without a display, its autostart question open, --quit ends the reader with 0",
           quit.returncode == 0 and bool(ended) and reader.returncode == 0,
           f"--quit {quit.returncode}, reader {reader.returncode}")


def restart_after_a_kill(work, feeds):
    """A reader killed with its Wine (wineserver -k) leaves its lock file behind, naming its process;
    Wine numbers processes from the start again, so the next reader may well get that number. The
    next start is the reader all the same, and a third hands over to it."""
    root = Path(work) / "killed"
    root.mkdir()
    prefix = Prefix(root, {"QT_QPA_PLATFORM": "offscreen"})
    env = dict(prefix.env)
    env.pop("DISPLAY", None)
    program = stage_portable(prefix, feeds, names_checked=True)
    user = prefix.user_folder()
    locks = lambda: [p for folder in (user / "Temp", user / "AppData" / "Local" / "Temp") if folder.exists()
                     for p in folder.glob("hongyuetai-*.reader")]
    start = lambda: subprocess.Popen([WINE, "C:\\hyt\\hongyuetai\\hongyuetai.exe"], env=env, cwd=program,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
    first = start()
    lock = wait_for(locks, 60)
    named = lambda: lock[0].read_text(errors="replace").split("\n")[0] if lock and lock[0].exists() else None
    killed = named()
    prefix.end()
    first.wait(timeout=30)
    if not report("wineserver -k leaves the killed reader's lock file", bool(lock) and lock[0].exists()):
        prefix.end()
        return
    second = start()
    time.sleep(5)
    try:
        third = subprocess.run([WINE, "C:\\hyt\\hongyuetai\\hongyuetai.exe"], env=env, cwd=program, timeout=60,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        third_code, third_said = third.returncode, third.stderr
    except subprocess.TimeoutExpired as ended:
        third_code, third_said = None, ended.stderr or b""
    running = second.poll() is None
    prefix.end()
    said = (second.communicate(timeout=30)[1] + third_said).decode("utf-8", errors="replace").strip()
    report("the next start is the reader although the lock names a process, and a third hands over to it",
           running and third_code == 0,
           f"the lock named process {killed}, now {named()}; the second start {'runs' if running else 'ended'}, "
           f"the third's exit code {third_code}" + (f"; said: {said[:200]}" if said else ""))


def run_desktop_checks(desktop, prefix, program, feeds, opened, reader):
    main = wait_for(lambda: desktop.windows_named("鸿阅台"), 60)
    if not report("the unpacked zip starts and shows its main window", bool(main)):
        return
    main = main[0]
    states = wait_for(lambda: (s := desktop.states(main)) and "MAXIMIZED_HORZ" in s and "MAXIMIZED_VERT" in s and s, 20)
    report("the main window comes up maximised", bool(states), desktop.states(main).strip())

    tray = wait_for(lambda: tray_icon(desktop), 30)
    report("its tray icon docks in icewm's tray", bool(tray), f"window {tray}" if tray else "no explorer.exe tray icon")

    # The autostart prompt comes three seconds after the start; 是 is its default button.
    box = wait_for(lambda: [w for w in desktop.windows_named("鸿阅台") if w != main], 30)
    if report("the autostart prompt asks", bool(box)):
        desktop.key(box[0], "Return")
        wait_for(lambda: not [w for w in desktop.windows_named("鸿阅台") if w != main], 15)
        expected = "C:/hyt/hongyuetai/hongyuetai.exe"
        value = wait_for(lambda: prefix.reg_value(RUN_KEY, "hongyuetai"), 15)
        report("是 writes the Run value in HKCU", value == expected, f"{value!r}")

    wanted = set(GBK_TITLES + ATOM_TITLES)
    rows = wait_for(lambda: (r := stored_titles(program / "rss.mdb")) and wanted <= {t for t, _ in r} and r, 60)
    stored = {t for t, _ in rows or []}
    report("the first pass stores the GBK and the Atom source's items right, beside the exe",
           wanted <= stored, f"{len(stored & wanted)} of {len(wanted)} titles: {sorted(stored)[:6]}")
    report("nothing but the loopback sources was fetched",
           all(p in ("/gbk.xml", "/atom.xml", "/later.xml", "/banner", "/promotionList") for p in feeds.requests),
           ", ".join(sorted(set(feeds.requests))))

    if tray:
        x, y, w, h = desktop.geometry(tray)
        for dx in (0, 2, 4, 2):
            desktop.tool(["xdotool", "mousemove", "--sync", str(x + w // 2 + dx - 2), str(y + h // 2)])
            time.sleep(0.2)
        popup = wait_for(lambda: desktop.windows_named("最新资讯"), 5)
        how = "the mouse over the icon"
        # Where the desktop cannot say where the icon is (Wine), one click stands in for
        # hovering once new items wait; a click before the pass has ended only shows the window.
        for attempt in range(4):
            if popup:
                break
            desktop.click(x + w // 2, y + h // 2)
            popup = wait_for(lambda: desktop.windows_named("最新资讯"), 5)
            how = f"click {attempt + 1} on the icon, which stands in for hovering where its place is unknown"
        if report("the popup opens from the tray", bool(popup), how):
            px, py, _, _ = desktop.geometry(popup[0])
            # The first row of the popup's list, under its header.
            desktop.click(px + 80, py + 56 + 36, repeat=2)
            link = wait_for(lambda: opened.exists() and opened.read_text().strip(), 15)
            report("a double-click on a row reaches the browser opener",
                   bool(link) and "news.example" in link, f"{link!r}")
            desktop.key(popup[0], "Escape")

    tool_windows(desktop, prefix, main)
    address_file_link(desktop, prefix, program, Path(opened).parent)
    report("the reader is still running", reader.poll() is None)
    if tray:
        leave_through_the_tray(desktop, tray, reader, program)
    log_off(desktop, prefix, program, feeds, reader)


def items_in_the_file_alone(database):
    """The titles a copy of rss.mdb alone holds, without its log: what a backup or a move keeps."""
    return {row[0] for row in rows_of_a_copy(database, "SELECT bt FROM newrss", with_log=False)}


def log_off(desktop, prefix, program, feeds, first_run):
    """注销 after a pass: the system ends the reader, and rss.mdb alone holds every item."""
    if first_run.poll() is None:
        report("log-off leaves rss.mdb whole alone", False, "the reader did not end through 退出 first")
        return
    db = sqlite3.connect(program / "rss.mdb")
    db.execute("INSERT INTO rssid (bt, lj, gx, bs) VALUES (?, ?, -1, 0)", ("后来", feeds.url("/later.xml")))
    db.commit()
    db.close()
    reader = prefix.start(["C:\\hyt\\hongyuetai\\hongyuetai.exe"], cwd=program)
    wanted = set(LATER_TITLES)
    stored = wait_for(lambda: wanted <= {t for t, _ in stored_titles(program / "rss.mdb")}, 60)
    if not report("the second start's pass stores the later source's items", bool(stored)):
        return
    in_log = not wanted <= items_in_the_file_alone(program / "rss.mdb")
    prefix.run(["wineboot", "--end-session", "--shutdown"], timeout=120)
    try:
        code = reader.wait(timeout=60)
    except subprocess.TimeoutExpired:
        code = None
    alone = items_in_the_file_alone(program / "rss.mdb")
    every = set(GBK_TITLES + ATOM_TITLES + LATER_TITLES)
    report("log-off (wineboot --end-session --shutdown) leaves a rss.mdb that alone holds every item",
           every <= alone, f"exit code {code}, {len(every & alone)} of {len(every)} titles in the file alone"
           + (", the later items were in the log before" if in_log else ", the later items were already in the file"))


def leave_through_the_tray(desktop, tray, reader, program):
    """退出 in the tray's menu ends the program, and its file is whole."""
    before = set(desktop.viewable_windows())
    x, y, w, h = desktop.geometry(tray)
    desktop.tool(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2)])
    menu = None
    for attempt in range(3):
        desktop.tool(["xdotool", "click", "3"])
        menu = wait_for(lambda: [m for m in desktop.viewable_windows() if m not in before
                                 and 40 <= desktop.geometry(m)[3] <= 120], 5)
        if menu:
            break
    if not report("a right click on the tray icon opens its menu", bool(menu)):
        return
    # 退出 is the menu's last line.
    mx, my, mw, mh = desktop.geometry(menu[0])
    desktop.click(mx + mw // 3, my + mh - 12)
    try:
        code = reader.wait(timeout=30)
    except subprocess.TimeoutExpired:
        code = None
    left = desktop.windows_named("鸿阅台")
    report("退出 in the tray menu ends the reader", code is not None,
           f"exit code {code}" + (", its windows are gone" if not left else ", its main window is still there"))
    try:
        db = sqlite3.connect(program / "rss.mdb")
        whole = db.execute("PRAGMA integrity_check").fetchone()[0]
        count = db.execute("SELECT count(*) FROM newrss").fetchone()[0]
        db.close()
    except sqlite3.Error as error:
        whole, count = repr(error), 0
    report("its database is whole and keeps the items", whole == "ok" and count >= 5, f"{whole}, {count} items")


def tray_icon(desktop):
    tree = desktop.tool(["xwininfo", "-root", "-tree"])
    for line in tree.splitlines():
        match = re.match(r"\s*(0x[0-9a-f]+) .*\(\"explorer\.exe\" \"explorer\.exe\"\)\s+(\d+)x(\d+)", line)
        # Wine's explorer also keeps 1x1 helper windows; the icon is the one of a tray icon's size.
        if match and all(8 <= int(match.group(i)) <= 64 for i in (2, 3)):
            return int(match.group(1), 16)
    return None


def text_opener(work):
    """A stand-in for the program the user opens text files with: it records each file it is given.
    Wine starts a Unix program named in a command as it does a Windows one."""
    record = Path(work) / "opened-text.txt"
    script = Path(work) / "text-opener"
    script.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{record}"\n')
    script.chmod(0o755)
    return "Z:" + str(script).replace("/", "\\"), record


def address_file_link(desktop, prefix, program, work):
    """网站RSS源地址文件 in the about box, after the zip was unpacked as Explorer does: with no program
    for text files (a fresh Wine has none) the click opens nothing and the about box stays; with one,
    that program is given the unpacked file itself."""
    about = desktop.windows_named("程序说明")
    if not report("the about box is open for its address-file link", bool(about)):
        return
    sx, sy, sw, sh = desktop.geometry(about[0])
    # Wine draws the box's caption itself: the link is placed from the bottom edge of its 233-pixel
    # client area (design place 80, 160, 153 x 17), inside a 3-pixel border.
    link = (sx + 3 + 80 + 40, sy + sh - 3 - 233 + 160 + 8)
    others = set(desktop.windows_named("鸿阅台"))
    desktop.click(*link)
    # Nothing to wait for: give the shell's refusal time to come and show anything it would.
    time.sleep(2)
    report("with no program for text files, a click on the link leaves the about box open and nothing else",
           desktop.windows_named("程序说明") == about and not [w for w in desktop.windows_named("鸿阅台") if w not in others])
    # Wine's HKEY_CLASSES_ROOT is the machine's classes alone: the user's (HKCU) are not merged in.
    opener, record = text_opener(work)
    classes = r"HKLM\Software\Classes"
    prefix.run(["reg", "add", classes + r"\.txt", "/ve", "/d", "hyt.textopener", "/f"])
    prefix.run(["reg", "add", classes + r"\hyt.textopener\shell\open\command", "/ve", "/d", f'"{opener}" "%1"', "/f"])
    desktop.click(*link)
    given = wait_for(lambda: record.exists() and record.read_text(encoding="utf-8").strip().splitlines(), 15) or []
    unpacked = program / "rss源地址.txt"
    on_host = [prefix.drive_c() / Path(*g[3:].split("\\")) for g in given if g[:3].upper() == "C:\\"]
    report("with a program for text files, the link hands it the unpacked rss源地址.txt",
           len(given) == 1 and bool(on_host) and on_host[0].exists() and on_host[0].samefile(unpacked),
           f"given {given!r}")
    prefix.run(["reg", "delete", classes + r"\.txt", "/f"])


def tool_windows(desktop, prefix, main):
    """The sources window, the history window and the about box: none on the taskbar."""
    mx, my, mw, mh = desktop.geometry(main)
    # Controls keep their design places in proportion to the client area (859 x 584 at design).
    at = lambda x, y: (mx + round(x * mw / 859), my + round(y * mh / 584))
    for caption, place in (("RSS源", (316, 15)), ("查询历史记录", (244, 15)), ("程序说明", (836, 17))):
        # The first click may only bring the main window forward.
        shown = None
        for attempt in range(3):
            desktop.click(*at(*place))
            shown = wait_for(lambda: desktop.windows_named(caption), 5)
            if shown:
                break
        if not report(f"the window {caption} opens", bool(shown)):
            continue
        states = desktop.states(shown[0])
        report(f"the window {caption} has no taskbar entry", "SKIP_TASKBAR" in states, states.strip())
        if caption == "RSS源":
            # 开机启动 is ticked while the Run value is right; unticking it deletes the value.
            # Wine draws a tool window's caption itself: the box is placed from the bottom edge.
            sx, sy, _, sh = desktop.geometry(shown[0])
            desktop.click(sx + 210, sy + sh - 23)
            gone = wait_for(lambda: prefix.reg_value(RUN_KEY, "hongyuetai") is None, 15)
            report("unticking 开机启动 deletes the Run value", gone)


# ---- the installer ---------------------------------------------------------------

def installer_checks(work):
    exe_bytes = (OUT / "dist" / "hongyuetai" / "hongyuetai.exe").read_bytes()
    report("the exe carries its icon, its version and its manifest",
           b"\x89PNG" in exe_bytes and "FileVersion".encode("utf-16-le") in exe_bytes
           and f"{version()}".encode("utf-16-le") in exe_bytes and b"<dpiAwareness" in exe_bytes
           and b"PerMonitorV2" in exe_bytes)
    setup = OUT / f"hongyuetai-{version()}-setup.exe"
    manifest = re.search(rb'requestedExecutionLevel\s+level="(\w+)"', setup.read_bytes())
    level = manifest.group(1).decode() if manifest else None
    report("the installer's manifest asks no rights (asInvoker): all users alone elevates", level == "asInvoker",
           f"level {level}")
    prefix = Prefix(work)
    # The reader in the tray of a private desktop, as a user has it.
    desktop = Desktop(work)
    env = dict(prefix.env, DISPLAY=desktop.env["DISPLAY"])
    try:
        installs_and_removes(prefix, env, desktop)
    finally:
        prefix.end()
        desktop.close()


def source_addresses(database):
    """The sources' addresses."""
    return [row[0] for row in rows_of_a_copy(database, "SELECT lj FROM rssid")]


def feed_link_through_the_shell(prefix, env, desktop, data):
    """A feed: link opened through the shell (as a browser hands it on) reaches the running reader's
    sources window, whose 添加 then stores it."""
    feeds = Feeds()
    address = feeds.url("/atom.xml")
    # The installer registers feed: for the user (HKCU\Software\Classes), which Windows merges into
    # HKEY_CLASSES_ROOT; Wine's is the machine's classes alone, so the user's registration is put there.
    mine = r"HKCU\Software\Classes\feed"
    machine = r"HKLM\Software\Classes\feed"
    try:
        prefix.run(["reg", "copy", mine, machine, "/s", "/f"])
        started = subprocess.run([WINE, "start", "feed:" + address], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True, errors="replace", timeout=60)
        sources = wait_for(lambda: desktop.windows_named("RSS源"), 30)
        if report("start feed:… opens the running reader's sources window", bool(sources),
                  f"start's exit code {started.returncode} {started.stdout.strip()[:200]}"):
            # The address is in its box, with the focus: Enter is 添加, which reads the feed and stores it.
            desktop.key(sources[0], "Return")
        stored = wait_for(lambda: address in source_addresses(data), 30)
        report("the address it was handed is the one 添加 stores", bool(stored),
               f"{address} among {source_addresses(data)[-3:]}")
    finally:
        prefix.run(["reg", "delete", machine, "/f"])
        feeds.close()


def installs_and_removes(prefix, env, desktop):
    setup = OUT / f"hongyuetai-{version()}-setup.exe"
    done = prefix.run([str(setup), "/S"], timeout=300)
    prefix.wait()
    user = prefix.user_folder()
    installed = user / "AppData" / "Local" / "Programs" / "Hongyuetai"
    exe = installed / "bin" / "hongyuetai.exe"
    report("the installer runs silently for the current user", done.returncode == 0 and exe.exists(), str(installed))
    menu = user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "鸿阅台.lnk"
    report("it makes a Start-menu entry", menu.exists(), str(menu))
    uninstall_key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hongyuetai"
    entry = prefix.reg_text(uninstall_key)
    report("it registers its uninstaller in Apps & features",
           '"DisplayName"="鸿阅台"' in entry and '"QuietUninstallString"=' in entry and "uninstall.exe" in entry,
           " ".join(entry.split())[:300])

    handler = prefix.reg_text(r"HKCU\Software\Classes\feed")
    opml = prefix.reg_text(r"HKCU\Software\Classes\.opml\OpenWithProgids")
    report("feed: links and .opml files are offered to the reader (HKCU\\Software\\Classes)",
           '"URL Protocol"=""' in handler and "hongyuetai.exe" in handler and "Hongyuetai.Feed" in opml,
           " ".join((handler + opml).split())[:300])

    data = user / "AppData" / "Roaming" / "hongyuetai" / "rss.mdb"
    # %TEMP%, where the reader keeps its single-instance lock: Wine 8 has it in the profile's root.
    temp_folders = [user / "Temp", user / "AppData" / "Local" / "Temp"]

    def reader_files():
        return [p for folder in temp_folders if folder.exists() for p in folder.glob("hongyuetai-*")]

    def start_reader():
        """The installed reader as the user's logon starts it, once it holds its single-instance lock."""
        reader = subprocess.Popen([WINE, str(exe)], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  start_new_session=True)
        running = wait_for(lambda: data.exists() and any(p.suffix == ".reader" for p in reader_files()), 60)
        time.sleep(1)
        return reader, bool(running) and reader.poll() is None

    # Started at logon, as the reader in the tray usually is: its logon entry is there, so it asks nothing.
    logon = f"C:/users/{user.name}/AppData/Local/Programs/Hongyuetai/bin/hongyuetai.exe"
    prefix.run(["reg", "add", RUN_KEY, "/v", "hongyuetai", "/t", "REG_SZ", "/d", logon, "/f"])
    reader, running = start_reader()
    report("the installed reader keeps its data in the profile, not beside itself",
           running and not (installed / "bin" / "rss.mdb").exists(), str(data))
    feed_link_through_the_shell(prefix, env, desktop, data)

    # An upgrade over the reader in the tray: it is asked to end, the files are replaced, data and logon entry stay.
    upgrade = prefix.run([str(setup), "/S"], timeout=300)
    ended = wait_for(lambda: reader.poll() is not None, 30)
    report("a re-install over the running reader ends it and succeeds",
           upgrade.returncode == 0 and bool(ended) and exe.exists(), f"exit code {upgrade.returncode}")
    report("the re-install keeps the user's data and the logon entry",
           data.exists() and prefix.reg_value(RUN_KEY, "hongyuetai") == logon)

    def uninstall(reader, *switches):
        """uninstall.exe /S beside the running reader; it hands itself to a copy in %TEMP% and returns at once."""
        prefix.run([str(installed / "uninstall.exe"), "/S", *switches], timeout=120)
        ended = wait_for(lambda: reader.poll() is not None, 30)
        gone = wait_for(lambda: not installed.exists() and "DisplayName" not in prefix.reg_text(uninstall_key), 60)
        left = sorted(str(p.relative_to(installed)) for p in installed.rglob("*")) if installed.exists() else []
        return bool(ended), bool(gone), left

    reader, running = start_reader()
    ended, gone, left = uninstall(reader)
    report("uninstalling beside the running reader ends it", running and ended)
    report("the uninstaller removes every program file", gone and not menu.exists()
           and prefix.reg_value(RUN_KEY, "hongyuetai") is None, f"left: {left[:5]}")
    report("the uninstaller removes the feed: handler and the file offers",
           "hongyuetai" not in prefix.reg_text(r"HKCU\Software\Classes\feed").lower()
           and "Hongyuetai.Feed" not in prefix.reg_text(r"HKCU\Software\Classes\.opml"))
    report("the uninstaller keeps the user's data unless asked", data.exists(), str(data))

    prefix.run([str(setup), "/S"], timeout=300)
    prefix.run(["reg", "add", RUN_KEY, "/v", "hongyuetai", "/t", "REG_SZ", "/d", logon, "/f"])
    reader, running = start_reader()
    ended, gone, left = uninstall(reader, "/REMOVEDATA")
    leftover = reader_files()
    report("uninstalling with /REMOVEDATA beside the running reader leaves nothing",
           running and ended and gone and not data.parent.exists() and not leftover,
           f"left: {left[:5]} {leftover[:3]}")


# ---- sync: the unpacked zip and a private Tiny Tiny RSS on Linux loopback -------------

SYNC_FEED = "远端要闻"
SYNC_TITLES = ["同步第一条：两岸经贸往来", "同步第二条：鸿雁传书", "同步第三条：繁體與简体"]
# A feed on the server with no headlines yet: it comes as a source all the same.
QUIET_FEED = "服务器上没有新闻的源"
SYNC_LATER_FEED = "服务器上后加的源"
SYNC_LATER_TITLES = ["后加第一条：重启之后", "后加第二条：继续同步"]


class SyncServer:
    """The Linux tests' Tiny Tiny RSS (hyt_ttrss_server), seeded, on free loopback ports; it stops
    when its standard input closes."""

    def __init__(self, *feeds):
        tool = REPO / "build" / "tests" / "hyt_ttrss_server"
        if not tool.exists():
            subprocess.run(["bash", "scripts/build.sh", "hyt_ttrss_server"], cwd=REPO, check=True)
        arguments = [str(tool)]
        for title, entries in feeds:
            arguments += ["--feed", title, *entries]
        self.process = subprocess.Popen(arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError(f"hyt_ttrss_server did not start (exit code {self.process.wait()})")
        started = json.loads(line)
        self.address, self.user, self.password = started["address"], started["user"], started["password"]
        self.sid = None

    def api(self, op, **fields):
        if op != "login" and not self.sid:
            self.sid = self.api("login", user=self.user, password=self.password)["session_id"]
        body = json.dumps(dict(fields, op=op, sid=self.sid)).encode()
        request = urllib.request.Request(self.address + "api/", data=body, headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=30) as answer:
            return json.loads(answer.read())["content"]

    def seed(self, title, entries):
        """One feed more on the server, with these headlines."""
        self.process.stdin.write(json.dumps([title, *entries]) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def headlines(self):
        return self.api("getHeadlines", feed_id=-4, view_mode="all_articles", limit=200)

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


def stored_sources(database):
    """The sources' names and addresses."""
    return {(name, urllib.parse.unquote(address)) for name, address in rows_of_a_copy(database, "SELECT bt, lj FROM rssid")}


def holds_bytes_of(secret, roots):
    """The files under `roots` that hold the secret's UTF-8 or UTF-16LE bytes."""
    needles = [secret.encode("utf-8"), secret.encode("utf-16-le")]
    return [str(path) for root in roots for path in Path(root).rglob("*")
            if path.is_file() and not path.is_symlink() and any(n in path.read_bytes() for n in needles)]


def sync_check(work):
    server = SyncServer((SYNC_FEED, SYNC_TITLES), (QUIET_FEED, []))
    desktop = Desktop(work)
    try:
        prefix = Prefix(work, {"DISPLAY": desktop.env["DISPLAY"], "HOME": str(work), "HYT_FIRST_PASS_DELAY_MS": "500"})
        try:
            syncs_with(work, prefix, desktop, server)
        finally:
            prefix.end()
    finally:
        desktop.close()
        server.close()


def syncs_with(work, prefix, desktop, server):
    """The unpacked zip given the account, its passes, then where its password is and is not."""
    browser, opened = fake_browser(work)
    prefix.run(["reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v", "Browsers", "/d", str(browser), "/f"])
    # Its logon entry is there, so the first start asks nothing.
    prefix.run(["reg", "add", RUN_KEY, "/v", "hongyuetai", "/t", "REG_SZ", "/d", "C:/hyt/hongyuetai/hongyuetai.exe", "/f"])
    feeds = Feeds()
    program = stage_portable(prefix, feeds, names_checked=True)
    # Every source comes from the account.
    db = sqlite3.connect(program / "rss.mdb")
    db.execute("DELETE FROM rssid")
    db.commit()
    db.close()
    # The account as the 同步 window's 确定 sets it: the password into the store, the rest beside rss.mdb.
    helper = str(OUT / "tests" / "hyt_syncaccount.exe")
    saved = subprocess.run([WINE, helper, "save", "C:\\hyt\\hongyuetai\\rss.mdb", server.address, server.user],
                           input=server.password + "\n", env=prefix.env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, timeout=60)
    if not report("the account is set through the reader's own credential store", saved.returncode == 0,
                  saved.stdout.strip()):
        return

    reader = prefix.start(["C:\\hyt\\hongyuetai\\hongyuetai.exe"], cwd=program)
    try:
        wanted = set(SYNC_TITLES)
        rows = wait_for(lambda: (r := stored_titles(program / "rss.mdb")) and wanted <= {t for t, _ in r} and r, 60)
        stored = {t for t, _ in rows or []}
        report("the reader under Wine logs in and brings the server's Chinese headlines into its rss.mdb",
               wanted <= stored, f"{len(stored & wanted)} of {len(wanted)}: {sorted(stored)[:4]}")
        sources = stored_sources(program / "rss.mdb")
        report("the feeds on the server come into its rssid, named by their titles",
               {(SYNC_FEED, f"http://quiet.test/{SYNC_FEED}"), (QUIET_FEED, f"http://quiet.test/{QUIET_FEED}")}
               <= sources, f"{sorted(sources)}")
        open_an_item(desktop, server, opened)
        report("the reader is still running", reader.poll() is None)
        reader = next_start(prefix, program, server, reader)
    finally:
        feeds.close()

    marked = subprocess.run([WINE, helper, "held"], input=server.password + "\n", env=prefix.env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60).stdout.strip()
    entry = prefix.reg_text(r"HKCU\Software\Wine\Credential Manager\Generic: hongyuetai/sync-account")
    report("its password is in Wine's Credential Manager (the prefix's registry), read back by CredReadW",
           marked == "same" and '"Password"=hex:' in entry, f"CredReadW: {marked}; " + " ".join(entry.split())[:160])
    prefix.end()
    reader.wait(timeout=30)
    # The registry's text, as reg export writes it, holds no copy of it either.
    in_registry = server.password in prefix.reg_text("HKCU")
    prefix.end()
    found = holds_bytes_of(server.password, [prefix.drive_c() / "hyt", prefix.drive_c() / "users"])
    report("no file of its data folder (ini, sync-account.ini, rss.mdb, sync.db) or profile holds the password, "
           "in UTF-8 or UTF-16LE", (program / "sync-account.ini").exists() and not found and not in_registry,
           f"in: {found[:4]}" + (", in the registry as text" if in_registry else ""))


def next_start(prefix, program, server, reader):
    """A feed added on the server meanwhile, and the reader's next pass: that of its next start (the
    cycle's own next pass is minutes away). It resumes where the first sync ended."""
    server.seed(SYNC_LATER_FEED, SYNC_LATER_TITLES)
    # Ended through its own channel, as the installer ends it: a reader killed with its prefix leaves its
    # lock naming the Windows process id 32, which Wine gives the next start's reader again, so that one
    # takes the lock for a live reader's.
    prefix.run(["C:\\hyt\\hongyuetai\\hongyuetai.exe", "--quit"], cwd=program, timeout=60)
    try:
        reader.wait(timeout=30)
    except subprocess.TimeoutExpired:
        report("hongyuetai.exe --quit ends the reader", False)
        return reader
    reader = prefix.start(["C:\\hyt\\hongyuetai\\hongyuetai.exe"], cwd=program)
    wanted = set(SYNC_LATER_TITLES)
    wait_for(lambda: wanted <= {t for t, _ in stored_titles(program / "rss.mdb")}, 60)
    titles = [t for t, _ in stored_titles(program / "rss.mdb")]
    synced = [t for t in titles if t in SYNC_TITLES + SYNC_LATER_TITLES]
    sources = stored_sources(program / "rss.mdb")
    report("its next start's pass brings the feed added on the server meanwhile and its headlines, "
           "and stores nothing twice", wanted <= set(titles) and len(synced) == len(set(synced)) == 5
           and (SYNC_LATER_FEED, f"http://quiet.test/{SYNC_LATER_FEED}") in sources,
           f"{len(synced)} synced rows, {len(sources)} sources")
    return reader


def open_an_item(desktop, server, opened):
    """A row of the popup double-clicked: the item opens and the server has it read."""
    tray = wait_for(lambda: tray_icon(desktop), 30)
    if not report("its tray icon docks", bool(tray)):
        return
    x, y, w, h = desktop.geometry(tray)
    popup = None
    # Where the desktop cannot say where the icon is (Wine), a click stands in for hovering.
    for _ in range(4):
        desktop.click(x + w // 2, y + h // 2)
        popup = wait_for(lambda: desktop.windows_named("最新资讯"), 5)
        if popup:
            break
    if not report("the popup opens from the tray over the synced items", bool(popup)):
        return
    px, py, _, _ = desktop.geometry(popup[0])
    desktop.click(px + 80, py + 56 + 36, repeat=2)
    link = wait_for(lambda: opened.exists() and opened.read_text().strip(), 15)
    read_there = wait_for(lambda: [h["link"] for h in server.headlines() if not h["unread"]], 20)
    report("an item opened from the popup is read on the server at once, and only that one",
           bool(link) and read_there == [link], f"opened {link!r}, read there: {read_there}")
    desktop.key(popup[0], "Escape")


def main():
    parser = argparse.ArgumentParser()
    for name in ("unit", "text", "desktop", "installer", "sync"):
        parser.add_argument(f"--{name}", action="store_true")
    chosen = parser.parse_args()
    every = not any(vars(chosen).values())
    checks = [(unit_tests, chosen.unit), (text_check, chosen.text), (desktop_checks, chosen.desktop),
              (installer_checks, chosen.installer), (sync_check, chosen.sync)]
    for check, asked in checks:
        if every or asked:
            print(f"== {check.__name__.replace('_', ' ')}", flush=True)
            started = time.monotonic()
            with tempfile.TemporaryDirectory(prefix="hyt-wine-") as work:
                try:
                    check(work)
                except Exception as error:  # one broken check must not hide the others
                    report(f"{check.__name__} ran to its end", False, repr(error))
            print(f"   ({check.__name__.replace('_', ' ')}: {time.monotonic() - started:.0f} s)", flush=True)
    print(f"{results.count(True)} passed, {results.count(False)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
