#!/usr/bin/env python3
"""The library through its C calls: the product file's menus and links, and problem reports that go
only to a verified HTTPS server as one zip with the files in the order they were added."""
import ctypes
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

LIBRARY, PRODUCT_TOOL, SERVER = sys.argv[1:4]
del sys.argv[1:4]


def wide(text):
    return ctypes.create_unicode_buffer(text) if ctypes.sizeof(ctypes.c_wchar) == 2 else \
        ctypes.create_string_buffer((text + "\0").encode("utf-16-le"))


class Library:
    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        self.lib.tvnet_GetMenuItemsText.restype = ctypes.c_void_p
        self.lib.tvnet_GetMenuItemsTextByMenuID.restype = ctypes.c_void_p
        self.lib.tvnet_MakeLinkTargetURL.restype = ctypes.c_void_p

    def __getattr__(self, name):
        return getattr(self.lib, "tvnet_" + name)

    def text(self, pointer):
        data = b""
        at = pointer
        while True:
            pair = ctypes.string_at(at, 2)
            if pair == b"\0\0":
                break
            data += pair
            at += 2
        self.lib.tvnet_FreeWideString(ctypes.c_void_p(pointer))
        return data.decode("utf-16-le")


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


class LibraryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="tvnet-test-")
        subprocess.run([sys.executable, PRODUCT_TOOL, cls.root], check=True)
        # The desktop's handler of the tests: it notes each call's arguments.
        handler = os.path.join(cls.root, "bin")
        os.makedirs(handler)
        cls.opened = os.path.join(cls.root, "opened.txt")
        with open(os.path.join(handler, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf \'%%s %%s\\n\' "$#" "$1" >> "%s"\n' % cls.opened)
        os.chmod(os.path.join(handler, "xdg-open"), 0o755)
        os.environ["PATH"] = handler + os.pathsep + os.environ.get("PATH", "")
        cls.lib = Library(LIBRARY)
        cls.lib.Init(2)
        cls.servers = []
        cls.ready = shutil.which("openssl") is not None
        if cls.ready:
            base = os.path.join(cls.root, "ca")
            openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", base + ".key", "-subj", "/CN=test CA", "-days", "2", "-out", base + ".pem")
            for name, ca in (("good", "ca"), ("stranger", None)):
                cert = os.path.join(cls.root, name)
                if ca is None:
                    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                            "-keyout", cert + ".key", "-subj", "/CN=127.0.0.1", "-days", "2", "-addext",
                            "subjectAltName=IP:127.0.0.1", "-out", cert + ".pem")
                else:
                    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                            cert + ".key", "-subj", "/CN=127.0.0.1", "-out", cert + ".csr")
                    with open(cert + ".ext", "w") as f:
                        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
                    openssl("x509", "-req", "-in", cert + ".csr", "-CA", base + ".pem", "-CAkey", base + ".key",
                            "-CAcreateserial", "-days", "2", "-extfile", cert + ".ext", "-out", cert + ".pem")
                cls.servers.append(cls.start(name))

    @classmethod
    def start(cls, name):
        port_file = os.path.join(cls.root, name + ".port")
        cert = os.path.join(cls.root, name)
        process = subprocess.Popen([sys.executable, SERVER, port_file, cert + ".pem", cert + ".key"])
        for _ in range(200):
            if os.path.exists(port_file):
                break
            time.sleep(0.025)
        with open(port_file) as f:
            return process, int(f.read()), port_file

    @classmethod
    def tearDownClass(cls):
        for process, _, _ in cls.servers:
            process.terminate()
            process.wait()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_menus_and_links_come_from_the_product_file(self):
        self.lib.SetProductLang(wide("en-us"))
        self.assertEqual(self.lib.SetProductFile(wide(os.path.join(self.root, "product.xml"))), 0)
        self.assertEqual([self.lib.GetMenuItemsCount(m) for m in range(3)], [3, 3, 4])
        self.assertEqual(self.lib.GetMenuItemsID(0, 2), 17)
        self.assertEqual(self.lib.GetMenuItemsID(0, 1), 0)
        self.assertEqual(self.lib.text(self.lib.GetMenuItemsText(0, 2)), "Send problem report")
        self.assertEqual(self.lib.text(self.lib.GetMenuItemsTextByMenuID(22)), "My Frameloom")
        self.assertEqual(self.lib.text(self.lib.GetMenuItemsText(5, 0)), "")
        self.assertEqual(self.lib.ProcessMenuItem(0, 9), 0)
        self.assertEqual(self.lib.ProcessMenuItem(0, 99), 7)
        address = self.lib.MakeLinkTargetURL(wide("support"), wide("1166"), wide("1.0.0"), wide(""), wide("de-de"),
                                             wide("x-pos=service menu"))
        text = ctypes.string_at(address).decode()
        self.lib.FreeString(ctypes.c_void_p(address))
        self.assertTrue(text.startswith("https://www.tervalon.example/link/support?product=1166&version=1.0.0"))
        self.assertIn("x=x-pos%3Dservice%20menu", text)

    def test_a_menu_entry_speaks_the_products_language(self):
        self.assertEqual(self.lib.SetProductFile(wide(os.path.join(self.root, "product.xml"))), 0)
        # language, the text of menu 0's entry 2 (id 17), of id 22, of id 8 (no German of its own)
        cases = [("de-DE", "Problembericht senden", "Mein Frameloom", "Support"),
                 ("de_at", "Problembericht senden", "Mein Frameloom", "Support"),
                 ("en-US", "Send problem report", "My Frameloom", "Support"),
                 ("fr-FR", "Send problem report", "My Frameloom", "Support"),
                 ("", "Send problem report", "My Frameloom", "Support")]
        try:
            for language, report, mine, support in cases:
                self.lib.SetProductLang(wide(language))
                self.assertEqual(self.lib.text(self.lib.GetMenuItemsText(0, 2)), report, language)
                self.assertEqual(self.lib.text(self.lib.GetMenuItemsTextByMenuID(22)), mine, language)
                self.assertEqual(self.lib.text(self.lib.GetMenuItemsTextByMenuID(8)), support, language)
        finally:
            self.lib.SetProductLang(wide("en-us"))

    def handed_to_the_desktop(self, count):
        """The lines the handler noted once there are that many; fails after five seconds."""
        for _ in range(500):
            if os.path.exists(self.opened):
                with open(self.opened) as f:
                    lines = f.read().splitlines()
                if len(lines) >= count:
                    return lines
            time.sleep(0.01)
        self.fail("the desktop's handler was not called %d times" % count)

    def test_a_menu_entry_opens_its_link_with_the_desktops_handler(self):
        self.assertEqual(self.lib.SetProductFile(wide(os.path.join(self.root, "product.xml"))), 0)
        self.lib.SetProductID(wide("1166"))
        self.lib.SetProductVersion(wide("1.0.0"))
        self.lib.SetProductLang(wide("de-de"))
        for entry, target in ((8, "support"), (22, "mytervalon")):
            with self.subTest(entry=entry):
                if os.path.exists(self.opened):
                    os.remove(self.opened)
                self.assertEqual(self.lib.ProcessMenuItem(0, entry), 0)
                self.assertEqual(self.handed_to_the_desktop(1),
                                 ["1 https://www.tervalon.example/link/%s?product=1166&version=1.0.0&lang=de-de&p=&x="
                                  % target])
        # An entry without a link, and a link that is no web address, open nothing but still answer OK; the web
        # address after them is the only one handed on.
        folder = tempfile.mkdtemp(prefix="tvnet-links-", dir=self.root)
        with open(os.path.join(self.root, "product.xml")) as f:
            product = f.read()
        with open(os.path.join(folder, "product.xml"), "w") as f:
            f.write(product.replace("https://www.tervalon.example/link/", "file:///usr/bin/"))
        os.remove(self.opened)
        self.assertEqual(self.lib.SetProductFile(wide(os.path.join(folder, "product.xml"))), 0)
        self.assertEqual([self.lib.ProcessMenuItem(0, entry) for entry in (17, 8)], [0, 0])
        self.assertEqual(self.lib.SetProductFile(wide(os.path.join(self.root, "product.xml"))), 0)
        self.assertEqual(self.lib.ProcessMenuItem(0, 6), 0)
        lines = self.handed_to_the_desktop(1)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("1 https://www.tervalon.example/link/homepage?"), lines)

    def test_channels_and_messages_come_from_the_messages_file_beside_the_product_file(self):
        folder = tempfile.mkdtemp(prefix="tvnet-messages-", dir=self.root)
        shutil.copy(os.path.join(self.root, "product.xml"), folder)
        product = wide(os.path.join(folder, "product.xml"))
        with open(os.path.join(folder, "messages.xml"), "w") as f:
            f.write('<messages><channel id="-updates-" name="Updates" enabled="1" settings="1"/>'
                    '<channel id="-news-" name="News" enabled="0"/>'
                    '<message type="2" text="Version 1.0.1"/><message type="1" text="A tip"/></messages>')
        self.assertEqual(self.lib.SetProductFile(product), 0)
        self.assertEqual(self.lib.ChannelsGetCount(), 2)
        self.lib.ChannelsGetID.restype = ctypes.c_void_p
        self.lib.ChannelsGetName.restype = ctypes.c_void_p
        self.lib.GetInAppMessageText.restype = ctypes.c_void_p
        self.assertEqual(self.lib.text(self.lib.ChannelsGetID(1)), "-news-")
        self.assertEqual(self.lib.text(self.lib.ChannelsGetName(wide("-updates-"))), "Updates")
        self.assertEqual([self.lib.ChannelsGetEnabled(wide(c)) for c in ("-updates-", "-news-", "-none-")], [1, 0, 0])
        # Only a channel the user may switch changes.
        self.lib.ChannelsEnable(wide("-updates-"), 0)
        self.lib.ChannelsEnable(wide("-news-"), 1)
        self.assertEqual([self.lib.ChannelsGetEnabled(wide(c)) for c in ("-updates-", "-news-")], [0, 0])
        self.assertEqual(self.lib.GetInAppMessageCount(), 2)
        self.assertEqual([self.lib.GetInAppMessageType(i) for i in (0, 1, 2, -1)], [2, 1, 0, 0])
        self.assertEqual(self.lib.text(self.lib.GetInAppMessageText(0)), "Version 1.0.1")
        self.assertEqual(self.lib.text(self.lib.GetInAppMessageText(5)), "")
        self.assertEqual([self.lib.ProcessInAppMessage(0, i) for i in (1, 2)], [0, 7])
        # A damaged file gives neither channels nor messages; the product still loads.
        with open(os.path.join(folder, "messages.xml"), "w") as f:
            f.write('<messages><channel id="-updates-" enabled="1"/><message type="2"')
        self.assertEqual(self.lib.SetProductFile(product), 0)
        self.assertEqual((self.lib.ChannelsGetCount(), self.lib.GetInAppMessageCount()), (0, 0))
        # The shipped one: the update channel on, no message.
        self.assertEqual(self.lib.SetProductFile(wide(os.path.join(self.root, "product.xml"))), 0)
        self.assertEqual(self.lib.ChannelsGetEnabled(wide("-updates-")), 1)
        self.assertEqual(self.lib.GetInAppMessageCount(), 0)

    def send(self, address, ca, files):
        self.lib.SetProblemReportEndpoint(wide(address), wide(ca))
        self.lib.ProblemReportClearFiles()
        for f in files:
            self.lib.ProblemReportAddFile(wide(f))
        return self.lib.ProblemReportSend(0)

    def test_a_report_goes_as_one_zip_only_to_a_verified_server(self):
        if not self.ready:
            self.skipTest("no openssl here")
        files = []
        for name in ("moviedisc.log", "med.log", "med.1.log", "med_crashlog.log"):
            path = os.path.join(self.root, name)
            with open(path, "w") as f:
                f.write("content of " + name)
            files.append(path)
        (_, good_port, good_file), (_, stranger_port, stranger_file) = self.servers
        ca = os.path.join(self.root, "ca.pem")
        self.assertEqual(self.send("https://127.0.0.1:%d/report" % good_port, ca, files), 0)
        self.assertEqual(self.lib.CanContactSupport(0), 8)
        with open(good_file + ".post", "rb") as f:
            content_type, body = f.read().split(b"\n", 1)
        self.assertTrue(content_type.startswith(b"multipart/form-data"))
        start = body.index(b"PK\x03\x04")
        end = body.rindex(b"PK\x05\x06") + 22
        archive = zipfile.ZipFile(io.BytesIO(body[start:end]))
        self.assertEqual(archive.namelist(), ["moviedisc.log", "med.log", "med.1.log", "med_crashlog.log"])
        self.assertEqual(archive.read("med.log"), b"content of med.log")
        # A server that the CA did not sign and a plain-text address get nothing.
        self.assertEqual(self.send("https://127.0.0.1:%d/report" % stranger_port, ca, files), 1)
        self.assertFalse(os.path.exists(stranger_file + ".post"))
        self.assertEqual(self.send("http://127.0.0.1:%d/report" % good_port, ca, files), 1)


if __name__ == "__main__":
    unittest.main()
