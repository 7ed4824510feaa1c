"""A small browser driver on the standard library alone: Chromium through
chromedriver's W3C WebDriver HTTP interface, Firefox ESR through its own
Marionette protocol (length-prefixed JSON over TCP). Both offer the same few
commands: navigate, find, click, send keys, key strokes, run a script and
read the page."""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

# Key codes of the WebDriver key strokes.
TAB = "\ue004"
ENTER = "\ue007"
SPACE = " "
ARROW_DOWN = "\ue015"
SHIFT = "\ue008"


class DriverError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, seconds, process):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise DriverError("the browser ended at once (exit %d)" % process.returncode)
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.1)
    raise DriverError("nothing listens on port %d after %d s" % (port, seconds))


class Browser:
    """What both drivers offer; `name` is the browser's."""

    name = ""

    def navigate(self, url):
        self.command("navigate", {"url": url})

    def click(self, element):
        self.command("click", {"id": element})

    def send_keys(self, element, text):
        self.command("keys", {"id": element, "text": text})

    def source(self):
        return self.command("source", None)

    def url(self):
        return self.command("url", None)

    def find(self, css):
        return self._element(self.command("find", {"using": "css selector", "value": css}))

    def find_all(self, css):
        return [self._element(v) for v in self.command("find_all", {"using": "css selector", "value": css})]

    @staticmethod
    def _element(value):
        if isinstance(value, dict) and "value" in value and ELEMENT not in value:
            value = value["value"]
        return value[ELEMENT]

    def press(self, *keys, shift=False):
        """Key strokes to the focused element, as a keyboard gives them;
        with `shift`, Shift is held meanwhile."""
        actions = [{"type": "keyDown", "value": SHIFT}] if shift else []
        for key in keys:
            actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        if shift:
            actions.append({"type": "keyUp", "value": SHIFT})
        # The keys of the last strokes are released first: Firefox acts on a
        # key only with none left held from before, and a release right after
        # the keys would lose the default action of a key that navigates.
        self.command("release_actions", None)
        self.command("actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})

    def clear(self, element):
        self.command("clear", {"id": element})

    def script(self, body, *args):
        return self.command("script", {"script": body, "args": list(args)})

    def wait_for(self, condition, seconds=20, what="the page"):
        """Runs the script `condition` until it is true; the page may be
        loading meanwhile."""
        deadline = time.monotonic() + seconds
        last = None
        while time.monotonic() < deadline:
            try:
                if self.script("return document.readyState === 'complete' && Boolean(" + condition + ");"):
                    return
            except DriverError as error:
                last = error
            time.sleep(0.1)
        raise DriverError("waited %d s for %s: %s (%s)" % (seconds, what, condition, last))


class Chromium(Browser):
    name = "chromium"

    COMMANDS = {
        "navigate": ("POST", "/url"),
        "find": ("POST", "/element"),
        "find_all": ("POST", "/elements"),
        "actions": ("POST", "/actions"),
        "release_actions": ("DELETE", "/actions"),
        "script": ("POST", "/execute/sync"),
        "source": ("GET", "/source"),
        "url": ("GET", "/url"),
    }

    def __init__(self, binary="/usr/bin/chromium", driver="/usr/bin/chromedriver"):
        self.folder = tempfile.mkdtemp(prefix="quillcart-chromium-")
        self.port = free_port()
        self.process = subprocess.Popen([driver, "--port=%d" % self.port], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.session = None
        wait_for_port(self.port, 20, self.process)
        arguments = ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + os.path.join(self.folder, "profile")]
        answer = self._http("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome", "goog:chromeOptions": {"binary": binary, "args": arguments}}}})
        self.session = answer["sessionId"]

    def _http(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as response:
                answer = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            answer = json.loads(error.read() or b"{}")
            raise DriverError("%s %s: %s" % (method, path, answer.get("value", {}).get("message", answer)))
        return answer.get("value")

    def command(self, name, parameters):
        method, path = {
            "click": ("POST", "/element/%s/click"),
            "keys": ("POST", "/element/%s/value"),
            "clear": ("POST", "/element/%s/clear"),
        }.get(name, self.COMMANDS.get(name, (None, None)))
        if name in ("click", "keys", "clear"):
            path = path % parameters.pop("id")
        if name == "navigate":
            parameters = {"url": parameters["url"]}
        return self._http(method, "/session/" + self.session + path,
                          None if method in ("GET", "DELETE") else (parameters or {}))

    def quit(self):
        try:
            if self.session:
                self._http("DELETE", "/session/" + self.session)
        except (DriverError, OSError):
            pass
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


class Firefox(Browser):
    name = "firefox"

    COMMANDS = {
        "navigate": "WebDriver:Navigate",
        "find": "WebDriver:FindElement",
        "find_all": "WebDriver:FindElements",
        "click": "WebDriver:ElementClick",
        "keys": "WebDriver:ElementSendKeys",
        "clear": "WebDriver:ElementClear",
        "actions": "WebDriver:PerformActions",
        "release_actions": "WebDriver:ReleaseActions",
        "script": "WebDriver:ExecuteScript",
        "source": "WebDriver:GetPageSource",
        "url": "WebDriver:GetCurrentURL",
    }

    PREFERENCES = {
        "browser.shell.checkDefaultBrowser": False,
        "browser.startup.homepage_override.mstone": "ignore",
        "browser.startup.page": 0,
        "datareporting.policy.dataSubmissionEnabled": False,
        "toolkit.telemetry.reportingpolicy.firstRun": False,
        "app.update.disabledForTesting": True,
        "app.normandy.enabled": False,
        "extensions.update.enabled": False,
        "network.captive-portal-service.enabled": False,
        "network.connectivity-service.enabled": False,
        "browser.safebrowsing.update.enabled": False,
        "browser.safebrowsing.malware.enabled": False,
        "browser.safebrowsing.phishing.enabled": False,
        "services.settings.server": "http://127.0.0.1:9/",
        "network.proxy.type": 0,
    }

    def __init__(self, binary="/usr/bin/firefox-esr"):
        self.folder = tempfile.mkdtemp(prefix="quillcart-firefox-")
        profile = os.path.join(self.folder, "profile")
        os.mkdir(profile)
        self.port = free_port()
        preferences = dict(self.PREFERENCES, **{"marionette.port": self.port})
        with open(os.path.join(profile, "user.js"), "w") as f:
            for name, value in preferences.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        environment = dict(os.environ, MOZ_HEADLESS="1")
        self.process = subprocess.Popen([binary, "--headless", "--marionette", "--no-remote", "--profile", profile],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
        self.socket = None
        self.buffer = b""
        self.next_id = 0
        deadline = time.monotonic() + 60
        while True:
            try:
                wait_for_port(self.port, 60, self.process)
                self.socket = socket.create_connection(("127.0.0.1", self.port), timeout=120)
                self._receive()  # the greeting
                break
            except (OSError, DriverError, ValueError):
                if self.socket:
                    self.socket.close()
                    self.socket = None
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        self._call("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})

    def _receive(self):
        while b":" not in self.buffer:
            chunk = self.socket.recv(65536)
            if not chunk:
                raise DriverError("Marionette closed the connection")
            self.buffer += chunk
        length, rest = self.buffer.split(b":", 1)
        length = int(length)
        while len(rest) < length:
            chunk = self.socket.recv(65536)
            if not chunk:
                raise DriverError("Marionette closed the connection")
            rest += chunk
        self.buffer = rest[length:]
        return json.loads(rest[:length])

    def _call(self, name, parameters):
        self.next_id += 1
        message = json.dumps([0, self.next_id, name, parameters or {}]).encode()
        self.socket.sendall(str(len(message)).encode() + b":" + message)
        while True:
            answer = self._receive()
            if answer[0] == 1 and answer[1] == self.next_id:
                break
        if answer[2]:
            raise DriverError("%s: %s" % (name, answer[2].get("message", answer[2])))
        result = answer[3]
        if isinstance(result, dict) and set(result) == {"value"}:
            return result["value"]
        return result

    def command(self, name, parameters):
        return self._call(self.COMMANDS[name], parameters)

    def quit(self):
        try:
            if self.socket:
                self._call("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (DriverError, OSError):
            pass
        try:
            self.process.wait(15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.socket:
            self.socket.close()
        shutil.rmtree(self.folder, ignore_errors=True)
