#!/usr/bin/env python3
"""The shopper's journey in a real browser, as a merchant's customers meet
it: shop pages written by the quillcart command line, one opened from a file
and one served by the merchant's own site (another loopback address, so
another site to the browser), posting to the sandbox on 127.0.0.1. Two
products with options from two buttons, the cart, a changed quantity and
shipping method, a checkout with Same As Billing and a name in Greek, the
final total before the order is placed, and the order read back through a
get-orders button. axe-core runs in every page; any critical or serious
finding on a page the sandbox wrote fails the test.

  shopper_journey.py --browser chromium|firefox --bin BUILD/bin

Exit 0 when the journey holds, 1 when it does not, 77 when the browser is
not installed."""

import argparse
import functools
import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

# The driver beside this file; no compiled copy of it is left in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webdriver  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
AXE = os.path.join(HERE, "vendor", "axe-core", "axe.min.js")
PRODUCT_KEY = "Software\\Oxmoor, Inc.\\Quillcart"
MERCHANT = "1234"
PASSWORD = "demo"
# Alice Papadopoulou, in Greek: outside Windows-1252 altogether.
GREEK_NAME = "\u0391\u03bb\u03af\u03ba\u03b7 \u03a0\u03b1\u03c0\u03b1\u03b4\u03bf\u03c0\u03bf\u03cd\u03bb\u03bf\u03c5"
SECOND_SITE = "127.0.0.2"
SERVICE = "cart.quillcart.example"

BROWSERS = {
    "chromium": (["/usr/bin/chromium", "/usr/bin/chromedriver"], webdriver.Chromium),
    "firefox": (["/usr/bin/firefox-esr"], webdriver.Firefox),
}


class JourneyFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise JourneyFailed(message)


class Shop:
    """A sandbox, a private store pointed at it, and the shop's pages."""

    def __init__(self, bin_dir, folder):
        self.bin = bin_dir
        self.folder = folder
        self.environment = dict(os.environ, QUILLCART_STORE=os.path.join(folder, "store.db"),
                                XDG_CONFIG_HOME=os.path.join(folder, "config"),
                                XDG_DATA_HOME=os.path.join(folder, "data"), LC_ALL="C.UTF-8")
        self.sandbox = subprocess.Popen(
            [os.path.join(bin_dir, "quillcart-sandbox"), "--port", "0", "--merchant", MERCHANT, "--password", PASSWORD,
             "--state", os.path.join(folder, "sandbox.db")],
            stdout=subprocess.PIPE, stderr=open(os.path.join(folder, "sandbox.log"), "w"), text=True)
        line = self.sandbox.stdout.readline().strip()
        check(line.isdigit(), "the sandbox did not start: " + open(os.path.join(folder, "sandbox.log")).read())
        self.port = int(line)
        self.site = None

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def quillcart(self, *arguments, stdin=None):
        result = subprocess.run([os.path.join(self.bin, "quillcart")] + list(arguments), input=stdin,
                                capture_output=True, text=True, env=self.environment, timeout=60)
        check(result.returncode == 0, "quillcart %s: %s" % (" ".join(arguments), result.stderr))
        return result.stdout

    def open(self):
        """The merchant's store: account, endpoints, shipping, checkout page."""
        self.quillcart("account", "set", MERCHANT, "Harbour Lane Tea Company")
        # The buttons post to the sandbox itself; the command line's own
        # posts go to the service's name, routed to the sandbox.
        for name, path in (("nCGIPath", "/o/order.dll"), ("nCGIRetrieve", "/g/getorders.dll")):
            self.quillcart("store", "set", PRODUCT_KEY, name, self.url(path))
        self.quillcart("store", "set", PRODUCT_KEY, "nAdminURL", "http://%s/a/admin.dll" % SERVICE)
        self.environment["QUILLCART_CONNECT_TO"] = "%s:80:127.0.0.1:%d" % (SERVICE, self.port)
        self.quillcart("shipping", "set", "--method", "user-choice", "--user-choice", "Ground=5",
                       "--user-choice", "Express=15", "--handling", "on", "--handling-charge", "2.50")
        self.quillcart("shipping", "upload", stdin=PASSWORD + "\n")
        checkout = os.path.join(self.folder, "checkout.html")
        self.quillcart("checkout", "create", "--editor", "fp", "--out", checkout)
        self.quillcart("checkout", "upload", checkout, stdin=PASSWORD + "\n")

    def page(self, title, buttons):
        return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"windows-1252\"><title>%s</title></head>\n"
                "<body>\n<main>\n<h1>%s</h1>\n%s\n</main>\n</body></html>\n" % (title, title, "\n".join(buttons)))

    def write_pages(self):
        fog = self.quillcart("button", "purchase", "--sku", "MF-100", "--description", "Morning Fog", "--price",
                             "8.50", "--weight", "0.25", "--caption", "Add Morning Fog", "--option", "Size:Small",
                             "--option", "Size:Large:2")
        mug = self.quillcart("button", "purchase", "--sku", "MUG-7", "--description", "Harbour Mug", "--price", "12",
                             "--weight", "1", "--caption", "Add Harbour Mug", "--option-style", "radio",
                             "--option", "Glaze:Blue", "--option", "Glaze:Sand:1.50")
        cart = self.quillcart("button", "view-cart", "--caption", "View Cart")
        orders = self.quillcart("button", "get-orders", "--caption", "My Orders")
        with open(os.path.join(self.folder, "teas.html"), "w", encoding="cp1252") as f:
            f.write(self.page("Harbour Lane Teas", [fog, cart]))
        site = os.path.join(self.folder, "site")
        os.mkdir(site)
        with open(os.path.join(site, "mugs.html"), "w", encoding="cp1252") as f:
            f.write(self.page("Harbour Lane Mugs", [mug, cart, orders]))
        handler = functools.partial(QuietHandler, directory=site)
        self.site = http.server.ThreadingHTTPServer((SECOND_SITE, 0), handler)
        threading.Thread(target=self.site.serve_forever, daemon=True).start()
        return ("file://" + os.path.join(self.folder, "teas.html"),
                "http://%s:%d/mugs.html" % (SECOND_SITE, self.site.server_address[1]))

    def close(self):
        """Stops the sandbox; what it said when it did not end cleanly (a
        sanitizer's report, say), else the empty text."""
        if self.site:
            self.site.shutdown()
            self.site = None
        if self.sandbox.poll() is None:
            self.sandbox.terminate()
            try:
                self.sandbox.wait(30)
            except subprocess.TimeoutExpired:
                self.sandbox.kill()
                self.sandbox.wait()
        if self.sandbox.returncode == 0:
            return ""
        with open(os.path.join(self.folder, "sandbox.log"), errors="replace") as f:
            return "the sandbox ended with %d:\n%s" % (self.sandbox.returncode, f.read()[-4000:])


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


class Journey:
    def __init__(self, browser, shop):
        self.b = browser
        self.shop = shop
        self.axe = open(AXE, encoding="utf-8").read()
        self.findings = []
        self.pages = 0

    def text(self):
        return self.b.script("return document.body.innerText;")

    def title(self):
        return self.b.script("return document.title;")

    def arrive(self, title, seconds=30):
        """Waits for the page of `title`, then runs axe-core in it."""
        self.b.wait_for("document.title === %s" % json.dumps(title), seconds, "the page '%s'" % title)
        self.audit()

    def audit(self):
        url = self.b.url()
        self.b.script(self.axe + "\nreturn true;")
        violations = self.b.script(
            "return axe.run(document, {resultTypes: ['violations']}).then(function (r) {"
            "  return r.violations.map(function (v) {"
            "    return {id: v.id, impact: v.impact, nodes: v.nodes.map(function (n) { return n.target.join(' '); })};"
            "  });"
            "});")
        ours = url.startswith(self.shop.url("/"))
        self.pages += 1
        for v in violations:
            line = "%s %s %s (%d): %s" % (url, v["impact"], v["id"], len(v["nodes"]), ", ".join(v["nodes"][:3]))
            if ours and v["impact"] in ("critical", "serious"):
                self.findings.append(line)
            else:
                print("  note: " + line)

    def tab_to(self, condition, what, limit=60, back=False):
        """Tab (Shift+Tab when `back`) until the focused element meets
        `condition` (a script on `e`)."""
        for _ in range(limit):
            self.b.press(webdriver.TAB, shift=back)
            if self.b.script("var e = document.activeElement; return Boolean(e && (" + condition + "));"):
                return
        raise JourneyFailed("Tab never reached " + what)

    def run(self, file_page, site_page):
        b = self.b
        # A product from a page opened from a file: Large chosen in its list.
        b.navigate(file_page)
        b.wait_for("document.getElementsByName('additem').length", what="the file page")
        self.audit()
        b.send_keys(b.find("select[name='zov_prodoptions0']"), "Large")
        b.click(b.find("input[name='additem']"))
        self.arrive("Your Shopping Cart")
        check("Morning Fog" in self.text(), "the first product is not in the cart")

        # A product from the merchant's site, with the keyboard alone:
        # Space picks the first glaze, Enter presses the button.
        b.navigate(site_page)
        b.wait_for("document.getElementsByName('additem').length", what="the site page")
        self.audit()
        self.tab_to("e.type === 'radio'", "the glaze")
        b.press(webdriver.SPACE)
        # Back to the button before the options: a Tab past the page's end
        # leaves the page for the browser's own controls.
        self.tab_to("e.name === 'additem'", "the purchase button", back=True)
        b.press(webdriver.ENTER)
        self.arrive("Your Shopping Cart")
        text = self.text()
        check("Morning Fog" in text and "Harbour Mug" in text,
              "the cart lost a line across sites:\n" + text)
        check("Large" in text and "Blue" in text, "the options are not in the cart:\n" + text)
        back = b.script("var a = Array.from(document.links).find(function (l) {"
                        " return l.textContent === 'Continue Shopping'; }); return a ? a.href : '';")
        check(back.startswith("http://%s:" % SECOND_SITE), "Continue Shopping leads to %r" % back)

        # Two of the first line; then Express, straight to Check Out.
        quantity = b.find("input[name='qty0']")
        b.clear(quantity)
        b.send_keys(quantity, "2")
        b.click(b.find("input[type='submit'][value='Update Cart']"))
        self.arrive("Your Shopping Cart")
        # 2 x 10.50 + 12.00 = 33.00; Ground 5.00, handling 2.50.
        check("$33.00" in self.text() and "$40.50" in self.text(), "the cart's new total:\n" + self.text())
        b.send_keys(b.find("select[name='zovshipchoice']"), "Express")
        b.click(b.find("input[name='zovcheckout']"))
        self.arrive("Checkout")
        text = self.text()
        check("Express" in text and "$50.50" in text, "the checkout lost the shipping choice:\n" + text)

        # The shopper's details, Same As Billing ticked with Space.
        typed = [("billname*", GREEK_NAME), ("billcompany*", "Harbour Lane"), ("billadd1*", "1 Quay Street"),
                 ("billcity*", "Dayton"), ("billzip*", "45402"), ("billphone1*", "555-0100"),
                 ("billemail*", "alice@example.com")]
        for name, value in typed:
            b.send_keys(b.find("[name='%s']" % name), value)
        b.send_keys(b.find("select[name='billstate*']"), "Ohio")
        b.send_keys(b.find("select[name='cardtype*']"), "Visa")
        b.click(b.find("input[name='billemail*']"))
        self.tab_to("e.name === 'shipsame'", "Same As Billing")
        b.press(webdriver.SPACE)
        check(b.script("return document.getElementsByName('shipsame')[0].checked;"), "Same As Billing is not ticked")

        # Ground again on the checkout page: the new total is shown before
        # anything is placed, with what was typed kept.
        b.send_keys(b.find("select[name='zovshipchoice']"), "Ground")
        b.send_keys(b.find("input[name='cardnumber*']"), "4111 1111 1111 1111")
        b.send_keys(b.find("input[name='cardexpire*']"), "12/29")
        b.click(b.find("input[name='checkout']"))
        self.arrive("Checkout")
        text = self.text()
        check("Your order total is now $40.50." in text, "the changed total is not shown:\n" + text)
        check(b.script("return document.getElementsByName('billname*')[0].value;") == GREEK_NAME,
              "the name typed is not kept")
        check(b.script("return document.getElementsByName('shipsame')[0].checked;"), "Same As Billing is not kept")

        # The card number again, then the order placed from the keyboard.
        b.send_keys(b.find("input[name='cardnumber*']"), "4111 1111 1111 1111")
        self.tab_to("e.name === 'checkout'", "the confirm button")
        b.press(webdriver.ENTER)
        self.arrive("Order received")
        text = self.text()
        check("Your order of $40.50 has been received" in text, "the confirmation:\n" + text)
        number = re.search(r"Order number: (Q-[0-9A-F]{8})", text)
        check(number and re.search(r"Placed: \d{4}-\d\d-\d\d \d\d:\d\d UTC", text),
              "no order number or time:\n" + text)

        # The merchant reads it back through the site's get-orders button.
        b.navigate(site_page)
        b.wait_for("document.getElementsByName('getorders').length", what="the site page")
        b.click(b.find("input[name='getorders']"))
        self.arrive("Merchant Login")
        check("Incorrect Login." not in self.text(), "the first view of the orders refuses a login never tried")
        check(b.script("return document.getElementById('merchant').value;") == MERCHANT, "the account is not filled")
        b.send_keys(b.find("#password"), PASSWORD + webdriver.ENTER)
        self.arrive("Orders")
        text = self.text()
        for expected in (GREEK_NAME, number.group(1), "$40.50", "2 x MF-100 Morning Fog (Large) @ $10.50 = $21.00",
                         "1 x MUG-7 Harbour Mug (Blue) @ $12.00 = $12.00", "Ground ($5.00) $5.00", "$2.50"):
            check(expected in text, "the order read back lacks %r:\n%s" % (expected, text))
        check(text.count(GREEK_NAME) >= 2, "the shipping name is not the billing name:\n" + text)

        # The sandbox's other pages: its front page, refusals, the
        # administration login and an unknown path.
        for path in ("/", "/o/order.dll", "/o/order.dll?merchant=%s&zovaction=checkoutpage" % MERCHANT,
                     "/a/admin.dll?m=MTIzNA--&p=&f=", "/nothing-here"):
            b.navigate(self.shop.url(path))
            b.wait_for("document.body", what=path)
            self.audit()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--browser", choices=sorted(BROWSERS), required=True)
    parser.add_argument("--bin", required=True, help="the build's bin folder")
    arguments = parser.parse_args()
    programs, driver = BROWSERS[arguments.browser]
    missing = [p for p in programs if not os.access(p, os.X_OK)]
    if missing:
        print("%s is not installed: skipped" % ", ".join(missing))
        return 77

    # A test run that times out ends the journey through its clean-up, so
    # that no browser or sandbox outlives it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    folder = tempfile.mkdtemp(prefix="quillcart-journey-")
    started = time.monotonic()
    shop = browser = None
    try:
        shop = Shop(os.path.abspath(arguments.bin), folder)
        shop.open()
        file_page, site_page = shop.write_pages()
        launched = time.monotonic()
        browser = driver()
        ready = time.monotonic()
        journey = Journey(browser, shop)
        journey.run(file_page, site_page)
        done = time.monotonic()
        print("%s: journey held; %d pages checked by axe-core" % (arguments.browser, journey.pages))
        print("%s: %.1f s in all: %.1f s the shop, %.1f s the browser's start, %.1f s the journey" %
              (arguments.browser, done - started, launched - started, ready - launched, done - ready))
        if journey.findings:
            print("critical or serious accessibility findings on the sandbox's pages:")
            for line in journey.findings:
                print("  " + line)
            return 1
        ended = shop.close()
        if ended:
            print("%s: %s" % (arguments.browser, ended))
            return 1
        return 0
    except (JourneyFailed, webdriver.DriverError) as error:
        print("%s: %s" % (arguments.browser, error))
        return 1
    finally:
        if browser:
            browser.quit()
        if shop:
            shop.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
