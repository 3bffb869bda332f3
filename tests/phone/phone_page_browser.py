#!/usr/bin/python3
"""The phones' page in a real browser: Debian's Chromium, headless, at a phone's size and user agent, against
`quelmora --phones` on the private test server. Pairs by the printed address, searches, walks the queue of
products without a picture, opens a product's page, opens products by the photos of their barcodes, stores
photos (a JPEG, a HEIC, a PNG) with the replace and barcode questions and an undo, checking the database byte
for byte, and takes screenshots.

Usage: phone_page_browser.py PROGRAM READER SEED SCREENSHOT.png
Exit 77 (skipped) only when Chromium cannot start here."""

import base64
import http.client
import os
import shutil
import signal
import ssl
import stat
import subprocess
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as shows
from selenium.webdriver.support.ui import WebDriverWait

PROGRAM, READER, SEED, SCREENSHOT = sys.argv[1:5]
PHONE_AGENT = ("Mozilla/5.0 (Linux; Android 14; SM-A155M) AppleWebKit/537.36 (KHTML, like Gecko) "
               "Chrome/156.0.0.0 Mobile Safari/537.36")
SKIPPED = 77


class ProgramCopy:
    """The real program and its barcode reader in a folder of their own with a sys.txt naming the private
    server (or none)."""

    def __init__(self, server_name="localhost"):
        self.folder = tempfile.mkdtemp(prefix="quelmora-phones-")
        self.program = os.path.join(self.folder, "quelmora")
        shutil.copy(PROGRAM, self.program)
        shutil.copy(READER, os.path.join(self.folder, os.path.basename(READER)))
        if server_name is not None:
            with open(os.path.join(self.folder, "sys.txt"), "w", encoding="ascii") as sys_txt:
                sys_txt.write(server_name + "\n")

    def start(self, *arguments):
        environment = dict(os.environ, XDG_DATA_HOME=os.path.join(self.folder, "data"))
        environment.pop("DISPLAY", None)
        return subprocess.Popen([self.program, "--phones", *arguments], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=environment)

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def database(statement):
    """The rows of `statement` on the private server, tab-separated, their text as stored."""
    client = os.path.join(os.environ["MARIADB_HOME"], "client.cnf")
    return subprocess.run(["mariadb", "--defaults-file=" + client, "-N", "-B", "--raw", "-e", statement],
                          check=True, capture_output=True, text=True).stdout.strip()


def stored_file(code):
    """The file the product's first picture row holds, decoded from its text; None when it has no row."""
    text = database("SELECT foto FROM beleza.fotoproduto WHERE codprod=%d ORDER BY codigo LIMIT 1" % code)
    return base64.b64decode("".join(text.split())) if text else None


def picture_rows():
    return database("SELECT codigo, codprod, sha2(foto, 256) FROM beleza.fotoproduto ORDER BY codigo")


def phone_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu"):
        options.add_argument(argument)
    options.add_experimental_option("mobileEmulation", {
        "deviceMetrics": {"width": 360, "height": 780, "pixelRatio": 2.0, "touch": True},
        "userAgent": PHONE_AGENT,
    })
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class PhonePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.copy = ProgramCopy()
        cls.process = cls.copy.start("--listen", "127.0.0.1:0")
        cls.printed = []
        for line in cls.process.stdout:
            cls.printed.append(line.rstrip("\n"))
            if "http://" in line:
                break
        # The QR code follows the address; read up to the line that ends the drawing.
        for line in cls.process.stdout:
            cls.printed.append(line.rstrip("\n"))
            if line.startswith("Abra o endereço"):
                break
        cls.pairing = next(line for line in cls.printed if "http://" in line)
        cls.base = cls.pairing[:cls.pairing.index("/parear/")]
        cls.browser = phone_browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        if cls.process.poll() is None:
            cls.process.kill()
        cls.copy.remove()

    def wait_for(self, condition, seconds=10):
        return WebDriverWait(self.browser, seconds).until(condition)

    def search(self, text):
        box = self.browser.find_element(By.ID, "texto")
        box.clear()
        box.send_keys(text)
        self.browser.find_element(By.CSS_SELECTOR, "#formBusca button[type=submit]").click()
        self.wait_for(lambda browser: browser.find_element(By.ID, "aviso").text != "Buscando...")
        return self.browser.find_elements(By.CSS_SELECTOR, "#resultados li")

    def shown_code(self):
        self.wait_for(shows.visibility_of_element_located((By.ID, "produto")))
        return self.browser.find_element(By.ID, "codigo").text

    def picture_loaded(self, selector):
        return self.wait_for(lambda browser: browser.execute_script(
            "const image = document.querySelector(arguments[0]);"
            "return image && image.complete && image.naturalWidth > 0;", selector))

    def test_1_address_line_and_qr_code(self):
        self.assertEqual(self.pairing, self.printed[0])
        self.assertRegex(self.pairing, r"^http://127\.0\.0\.1:\d+/parear/[0-9a-f]{64}$")
        drawing = [line for line in self.printed[1:] if "█" in line or "▀" in line or "▄" in line]
        self.assertGreater(len(drawing), 10)

    def test_2_pairing_leaves_a_strict_cookie_and_an_address_without_the_token(self):
        self.browser.get(self.pairing)
        self.assertEqual(self.browser.current_url, self.base + "/")
        cookie = self.browser.get_cookie("sessao")
        self.assertTrue(cookie["httpOnly"])
        self.assertEqual(cookie["sameSite"], "Strict")
        self.assertEqual(self.browser.execute_script("return window.innerWidth"), 360)

    def test_3_search_by_text_code_and_barcode(self):
        results = self.search("sab")
        self.assertEqual(len(results), 1)
        self.assertIn("SABONETE LÍQUIDO ERVA-DOCE 250ML", results[0].text)
        self.assertIn("Código 101", results[0].text)
        self.picture_loaded("#resultados img.miniatura")

        results = self.search("100%")
        self.assertEqual([item.find_element(By.TAG_NAME, "strong").text for item in results],
                         ["ÁGUA MICELAR 100% PURA", "COLÔNIA LAVANDA 100ML"])
        self.wait_for(lambda browser: len(browser.find_elements(By.CSS_SELECTOR, "span.miniatura")) == 2)
        self.browser.save_screenshot(SCREENSHOT.replace(".png", "-busca.png"))

        self.assertIn("BATOM", self.search("7891234001047")[0].text)
        self.assertEqual(self.search("x' OR 'x'='x"), [])
        self.assertEqual(self.browser.find_element(By.ID, "aviso").text, "Nenhum produto encontrado.")

    def test_4_queue_from_the_start_and_from_the_product_shown(self):
        self.browser.find_element(By.ID, "proximoDoInicio").click()
        self.wait_for(lambda browser: browser.find_element(By.ID, "codigo").text == "108")
        placeholder = self.wait_for(shows.presence_of_element_located((By.CSS_SELECTOR, "#imagem .sem")))
        self.assertEqual(placeholder.text, "sem imagem")
        self.browser.find_element(By.ID, "proximoDoProduto").click()
        self.wait_for(lambda browser: browser.find_element(By.ID, "codigo").text == "106")
        self.browser.find_element(By.ID, "voltar").click()
        self.wait_for(shows.visibility_of_element_located((By.ID, "busca")))

    def test_5_product_page_with_its_picture(self):
        self.search("sab")[0].find_element(By.TAG_NAME, "button").click()
        self.assertEqual(self.shown_code(), "101")
        self.assertEqual(self.browser.find_element(By.ID, "codigoDeBarras").text, "7891234001016")
        self.assertEqual(self.browser.find_element(By.ID, "referencia").text, "SAB-250")
        self.picture_loaded("#imagem img")
        touch_target = self.browser.find_element(By.ID, "proximoDoProduto").size
        self.assertGreaterEqual(touch_target["height"], 48)
        self.browser.save_screenshot(SCREENSHOT)

    def take_photo(self, code, name):
        """Opens product `code` and gives "Tirar foto" the file `name`; returns the text the page then shows."""
        self.browser.get(self.base + "/#produto/%d" % code)
        self.wait_for(lambda browser: browser.find_element(By.ID, "codigo").text == str(code))
        # The page settles first: its picture shown, or "sem imagem" in its place.
        self.wait_for(lambda browser: browser.execute_script(
            "const image = document.querySelector('#imagem img');"
            "return document.querySelector('#imagem .sem') || (image && image.complete && image.naturalWidth);"))
        self.browser.find_element(By.ID, "foto").send_keys(os.path.join(self.photos, name))
        return self.answer()

    def answer(self):
        """The text the page shows once the photo's upload has answered: a question or the outcome."""
        return self.wait_for(lambda browser: browser.execute_script(
            "const text = document.getElementById('envioTexto').textContent;"
            "return /^(Enviando|Guardando)/.test(text) ? false : text;"), 60)

    def test_6_photos_are_stored_asked_about_and_undone(self):
        self.__class__.photos = tempfile.mkdtemp(prefix="quelmora-phone-photos-")
        subprocess.run([SEED, "--phone-photos", self.photos], check=True)
        try:
            self.store_and_ask()
        finally:
            shutil.rmtree(self.photos, ignore_errors=True)
            subprocess.run([SEED, "--fixture"], check=True)

    def store_and_ask(self):
        with open(os.path.join(self.photos, "foto.jpg"), "rb") as jpeg:
            phone_jpeg = jpeg.read()
        before = picture_rows()
        # A JPEG is stored as it is; the page shows it with "Desfazer" and the next product.
        self.assertEqual(self.take_photo(108, "foto.jpg"), "Guardada")
        self.assertEqual(stored_file(108), phone_jpeg)
        self.picture_loaded("#imagem img")
        self.assertTrue(self.browser.find_element(By.ID, "desfazer").is_displayed())
        self.assertTrue(self.browser.find_element(By.ID, "proximoDepoisDaFoto").is_displayed())
        self.browser.save_screenshot(SCREENSHOT.replace(".png", "-guardada.png"))
        self.browser.find_element(By.ID, "desfazer").click()
        self.wait_for(lambda browser: browser.find_element(By.ID, "envioTexto").text.startswith("Desfeito"))
        self.assertEqual(picture_rows(), before)

        # A HEIC becomes a JPEG; a PNG over it asks first, naming the product, and stores nothing until "Sim".
        self.assertEqual(self.take_photo(103, "foto.heic"), "Guardada")
        from_heic = stored_file(103)
        self.assertEqual(from_heic[:2], b"\xff\xd8")
        with_heic = picture_rows()
        question = self.take_photo(103, "foto.png")
        self.assertIn("103 – CONDICIONADOR", question)
        self.assertIn("Substituir?", question)
        self.assertEqual(picture_rows(), with_heic)
        self.browser.find_element(By.ID, "perguntaSim").click()
        self.assertEqual(self.answer(), "Guardada")
        from_png = stored_file(103)
        self.assertEqual(from_png[:2], b"\xff\xd8")
        self.assertNotEqual(from_png, from_heic)

        # A photo of another product's barcode names both products; nothing is stored until "Guardar mesmo
        # assim".
        with open(os.path.join(self.photos, "codigo-de-barras.jpg"), "rb") as jpeg:
            label = jpeg.read()
        question = self.take_photo(109, "codigo-de-barras.jpg")
        self.assertIn("do produto 104 – BATOM", question)
        self.assertIn("no produto 109 – ", question)
        self.assertIsNone(stored_file(109))
        self.assertEqual(self.browser.find_element(By.ID, "perguntaSim").text, "Guardar mesmo assim")
        self.browser.find_element(By.ID, "perguntaSim").click()
        self.assertEqual(self.answer(), "Guardada")
        self.assertEqual(stored_file(109), label)

    def barcode_photo(self, twelve_digits):
        """A phone's photo of a label with the EAN-13 of `twelve_digits` and their check digit."""
        weights = sum(int(digit) * (3 if position % 2 else 1) for position, digit in enumerate(twelve_digits))
        path = os.path.join(self.copy.folder, twelve_digits + ".jpg")
        subprocess.run([SEED, "--barcode-photo", twelve_digits + str((10 - weights % 10) % 10), path], check=True)
        return path

    def test_5a_reading_a_barcode_opens_its_product_or_says_why_not(self):
        self.browser.find_element(By.ID, "voltar").click()
        self.wait_for(shows.visibility_of_element_located((By.ID, "busca")))
        reader = self.browser.find_element(By.ID, "fotoCodigo")
        self.assertEqual(reader.get_attribute("accept"), "image/*")
        self.assertEqual(reader.get_attribute("capture"), "environment")
        self.assertGreaterEqual(self.browser.find_element(By.CSS_SELECTOR, "label[for=fotoCodigo]").size["height"],
                                48)

        reader.send_keys(self.barcode_photo("789123400110"))
        self.wait_for(lambda browser: "não é de nenhum produto à venda" in
                      browser.find_element(By.ID, "aviso").text, seconds=30)
        self.assertTrue(self.browser.find_element(By.ID, "busca").is_displayed())

        reader.send_keys(self.barcode_photo("789123400101"))
        self.wait_for(lambda browser: browser.find_element(By.ID, "codigo").text == "101", seconds=30)
        self.assertTrue(self.browser.find_element(By.ID, "produto").is_displayed())

    def test_7_a_phone_without_the_cookie_is_asked_to_scan_again(self):
        self.browser.delete_all_cookies()
        self.browser.get(self.base + "/")
        self.assertIn("Escaneie de novo o código QR", self.browser.find_element(By.TAG_NAME, "body").text)

    def test_8_ends_on_sigterm_with_status_0(self):
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(timeout=30), 0)


class ExitCodes(unittest.TestCase):
    def test_no_sys_txt_is_3_and_a_port_in_use_is_4(self):
        without_server = ProgramCopy(server_name=None)
        try:
            self.assertEqual(without_server.start().wait(timeout=60), 3)
        finally:
            without_server.remove()
        copy = ProgramCopy()
        started = []
        try:
            started.append(copy.start("--listen", "127.0.0.1:0"))
            address = next(line for line in started[0].stdout if "http://" in line)
            port = address.split(":")[2].split("/")[0]
            started.append(copy.start("--listen", "127.0.0.1:" + port))
            self.assertEqual(started[1].wait(timeout=60), 4)
            self.assertIn("Não foi possível escutar", started[1].stderr.read())
            started[0].send_signal(signal.SIGINT)
            self.assertEqual(started[0].wait(timeout=30), 0)
        finally:
            for process in started:
                if process.poll() is None:
                    process.kill()
            copy.remove()


class Https(unittest.TestCase):
    def test_https_prints_an_https_address_and_keeps_its_key_to_the_user(self):
        copy = ProgramCopy()
        process = copy.start("--listen", "127.0.0.1:0", "--https")
        try:
            address = next(line for line in process.stdout if "://" in line).strip()
            self.assertRegex(address, r"^https://127\.0\.0\.1:\d+/parear/[0-9a-f]{64}$")
            key = os.path.join(copy.folder, "data", "Quelmora", "celulares-https.key")
            self.assertEqual(stat.S_IMODE(os.stat(key).st_mode), 0o600)
            # The certificate is the program's own: trusted here as the phone's user trusts it once.
            port = int(address.split(":")[2].split("/")[0])
            connection = http.client.HTTPSConnection("127.0.0.1", port, context=ssl._create_unverified_context())
            connection.request("GET", address[address.index("/parear/"):])
            reply = connection.getresponse()
            self.assertEqual(reply.status, 303)
            self.assertIn("; Secure", reply.getheader("Set-Cookie"))
            process.send_signal(signal.SIGTERM)
            self.assertEqual(process.wait(timeout=30), 0)
        finally:
            if process.poll() is None:
                process.kill()
            copy.remove()


if __name__ == "__main__":
    try:
        phone_browser().quit()
    except WebDriverException as error:
        print("Chromium não pôde ser iniciado aqui; teste do navegador pulado:", error.msg, file=sys.stderr)
        sys.exit(SKIPPED)
    suite = unittest.TestLoader().loadTestsFromTestCase(PhonePage)
    suite.addTests(unittest.TestLoader().loadTestsFromTestCase(ExitCodes))
    suite.addTests(unittest.TestLoader().loadTestsFromTestCase(Https))
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
