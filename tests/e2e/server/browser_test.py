#!/usr/bin/python3
"""A served page reloads by itself in headless Chromium after its content
file changes, and a changed style sheet is swapped in place.

Needs Debian's chromium, chromium-driver and python3-selenium (installed by
scripts/install-deps.sh); exits with status 77 (skipped) without them.
Run as `browser_test.py --vorn BIN`.
"""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server_test  # noqa: E402
from server_test import SiteCase  # noqa: E402

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    webdriver = None


def chromium_path():
    return os.environ.get("VORN_CHROMIUM") or shutil.which("chromium") or shutil.which(
        "chromium-browser")


def driver_path():
    return os.environ.get("VORN_CHROMEDRIVER") or shutil.which("chromedriver") or (
        "/usr/bin/chromedriver" if os.path.exists("/usr/bin/chromedriver") else None)


class Browser(SiteCase):
    def setUp(self):
        super().setUp()
        self.profile = tempfile.mkdtemp(prefix="vorn-chromium-")
        opts = webdriver.ChromeOptions()
        opts.binary_location = chromium_path()
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + self.profile]:
            opts.add_argument(flag)
        # Chromium will not start as root without it; users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            opts.add_argument("--no-sandbox")
        self.browser = webdriver.Chrome(service=Service(driver_path()), options=opts)
        self.browser.set_page_load_timeout(30)

    def tearDown(self):
        try:
            self.browser.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
            super().tearDown()

    def wait(self, check, what, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if check():
                return
            time.sleep(0.1)
        self.fail("timed out waiting for " + what)

    def open_page(self):
        s = self.start()
        s.wait_for("Watching for changes in")
        self.browser.get("http://127.0.0.1:%d/posts/first/" % s.port)
        self.wait(lambda: self.browser.execute_script("return window.__vornLiveReload === true"),
                  "the live-reload client")
        # The mark goes away only when the page itself is loaded anew.
        self.browser.execute_script("window.__sameDocument = true")
        time.sleep(1)  # let the client connect and say hello
        return s

    def content(self):
        try:
            return self.browser.find_element(By.ID, "content").text
        except Exception:
            return ""

    def test_page_reloads_after_its_content_changes(self):
        self.open_page()
        self.assertIn("The first version.", self.content())
        self.write("content/posts/first.md",
                   '+++\ntitle = "First"\ndate = "2024-01-02T03:04:05Z"\n+++\nThe edited version.\n')
        self.wait(lambda: "The edited version." in self.content(), "the page to reload", 30)
        self.assertFalse(self.browser.execute_script("return window.__sameDocument === true"))

    def test_style_sheet_is_swapped_in_place(self):
        self.open_page()
        color = "return getComputedStyle(document.body).color"
        self.assertEqual(self.browser.execute_script(color), "rgb(17, 34, 51)")
        self.write("static/css/site.css", "body { color: rgb(1, 2, 3); }\n")
        self.wait(lambda: self.browser.execute_script(color) == "rgb(1, 2, 3)",
                  "the new style sheet", 30)
        self.assertTrue(self.browser.execute_script("return window.__sameDocument === true"))


def main():
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "--vorn":
        server_test.VORN = os.path.abspath(args[1])
        args = args[2:]
    if webdriver is None or not chromium_path() or not driver_path():
        print("skipped: chromium, chromedriver or python3-selenium is missing")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


if __name__ == "__main__":
    main()
