#!/usr/bin/python3
"""A newcomer's path through the web mail in headless Chromium.

browser_tests (browser_test.cpp) starts qnhttpd and dovecot, then runs

    browser_steps.py SCENARIO --url URL --user NAME --password WORD --out DIR
                     --install DIR --data DIR

with SCENARIO one of: session, pages, reading, todays-mail, whole-text, sending,
replying, forwarding, phone, back-after-logout, back-after-logout-phone, filing, mailbox-choices,
trash, other-site,
back-forward, back-forward-phone, sort-kept,
straight-to-mail, straight-to-mail-phone. Each step
checks what the page shows and saves DIR/NN-step.png; a failing step saves
its screenshot and page source as DIR/FAILED-NN-after-<last good step>.png
and .html, and the exit status is 1.

Uses Debian's chromium, chromium-driver and python3-selenium.
"""
import argparse
import base64
import glob
import html
import http.server
import json
import os
import re
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--disable-dev-shm-usage', '--window-size=1024,768', '--lang=ja']


def time_scale():
    """The stretch of every deadline a slow (sanitizer) build asks for."""
    text = os.environ.get('QN_TEST_TIME_SCALE', '')
    return int(text) if text.isdigit() and 1 <= int(text) <= 100 else 1


PAGE_SECONDS = 30 * time_scale()

# Texts of the default pages and of the system's messages.
LOGIN_PROMPT = 'メールアカウントのユーザー名とパスワードを入力してください。'
AUTHENTICATION_FAILED = '認証に失敗しました。'
NOT_LOGGED_IN = 'ログインされていません。'
LOGGED_OUT = 'ログアウトしました。'
EMPTY_LIST = 'このメールボックスにメールはありません。'
END_SESSION = 'セッションを終了する'
MOVED = 'メールを移動しました。'
REMOVED = 'メールを削除しました。'

# The sample mailbox (tests/data/browser), in the order it arrives: subject,
# sender, date order (1 = oldest).
MAILBOX = [
    ('来週の打ち合わせについて', '佐藤 花子', 4),
    ('会議の議事録', '鈴木 一郎', 1),
    ('写真を送ります', '田中 美咲', 3),
    ('表示ソフトの予定表', '高橋 健太', 2),
    ('Nightly build passed', 'Build Robot', 5),
    ('花見の計画 Café \U0001F338', '高橋 真理', 6),
    ('春のセールのお知らせ', 'ショップ便り', 7),
    ('三月分の請求書', '経理部', 8),
    ('引用のあるお知らせ', '山田 太郎', 9),
]
# The UTF-8 message: CP932 has neither the cherry blossom nor the é.
PICNIC_BODY = ['花子さん', '今週末の花見、楽しみですね\U0001F338', '場所は上野公園、集合は十時です。',
               'Café au lait も持っていきます。']
# The newsletter: its pictures live on a host no page may reach.
NEWSLETTER_TEXT = ['春のセールのお知らせです。', '春のセール開催中', 'セール会場はこちら']
REMOTE_HOST = 'example.net'
# The attachment named by RFC 2231 continuations, and what it holds.
INVOICE_NAME = '請求書.txt'
INVOICE_TEXT = '請求書の内容です。\n'
# The plain text of the ninth message, every character of it shown, and its
# alternatives: the HTML one is shown, the plain one and the script are not.
QUOTED_LINES = ['Hanako <hanako@example.jp> wrote:', '> if (a<b && c>d) return;',
                '> <b>太字ではありません</b>', '詳しくは <http://example.jp/docs> を見てください。']
SHOWN_ALTERNATIVE = 'お知らせ（HTML版）'
HIDDEN_ALTERNATIVE = 'テキスト版'
MEETING_BODY = ['来週の打ち合わせは火曜日の午後二時からです。', '会議室は三階の大会議室です。']
PHOTO_TEXT = '旅行の写真を添付します。'
# The message the sending scenario writes; browser_test.cpp looks for it at
# the SMTP server.
LETTER_TO = 'taro@example.com'
LETTER_SUBJECT = '来週の打ち合わせの資料'
LETTER_BODY = ['田中様', '資料を添えてお送りします。', 'よろしくお願いいたします。']
UNKNOWN_REFERENCE = '"友人:次郎"'
# The reply the replying scenario writes to the first sample message, with
# the data folder's photo.png attached; browser_test.cpp looks for it.
MEETING_SENDER = 'sato@example.jp'
REPLY_LINES = ['佐藤様', '承知しました。当日は資料を持って伺います。']
BUILDS_ADDRESS = 'builds@example.com'  # in the body of the last sample message
# The message browser_test.cpp adds for the other-site scenario: it holds a
# URL of our own send command, as text and as an HTML link.
OWN_LINK_SUBJECT = 'Please confirm your address'
OWN_LINK_TEXT = 'Click to confirm'
# Another site for the other-site scenario: another loopback address.
OTHER_SITE = '127.0.0.2'
# The forwarding scenario: the photo message forwarded, a letter to a Cc
# alone, and one to no one that comes back and then goes to LATE_TO;
# browser_test.cpp looks for the three.
FORWARD_TO = 'jiro@example.com'
CC_ONLY = 'saburo@example.com'
NO_RECIPIENT_SUBJECT = '宛先を忘れた手紙'
NO_RECIPIENT_BODY = ['宛先を書き忘れました。', '後から書き足します。']
LATE_TO = 'shiro@example.com'
NO_RECIPIENT = '宛先が入力されていません。'


class StepFailed(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise StepFailed(message)


class Walk:
    """The browser and the numbered steps taken in it."""

    def __init__(self, driver, args):
        self.d = driver
        self.args = args
        self.count = 0
        self.current = 'start'

    # --- looking at the page -------------------------------------------------

    def js(self, script, *arguments):
        return self.d.execute_script(script, *arguments)

    def text(self):
        """What a person reads: the title, the rendered text, the button labels."""
        buttons = self.js("return Array.from(document.querySelectorAll("
                          "'input[type=submit],input[type=button],button'))"
                          ".map(b => b.value || b.textContent).join('\\n')")
        return '\n'.join([self.d.title, self.d.find_element(By.TAG_NAME, 'body').text, buttons])

    def check(self, name, shows=(), hides=(), source=(), ours=True):
        """Checks the page as Shift_JIS text (ours: a page of the modules, not
        the server's own answer or another site's) and saves its screenshot."""
        self.count += 1
        self.current = '%02d-%s' % (self.count, name)
        charset = self.js('return document.characterSet')
        expect(charset == 'Shift_JIS' or not ours, 'the page reads as %s, not Shift_JIS' % charset)
        html = self.js('return document.documentElement.outerHTML')
        expect('\ufffd' not in html, 'the page holds bytes that are not Shift_JIS')
        text = self.text()
        for wanted in shows:
            expect(wanted in text, 'the page does not show "%s"; it shows:\n%s' % (wanted, text))
        for unwanted in hides:
            expect(unwanted not in text, 'the page shows "%s":\n%s' % (unwanted, text))
        for wanted in source:
            expect(wanted in html, 'the page source lacks "%s"' % wanted)
        path = os.path.join(self.args.out, self.current + '.png')
        self.d.save_screenshot(path)
        print('step %s: %s ok (%s)' % (self.current, self.d.title, path), flush=True)
        return text

    def check_image(self, name, width):
        """Checks that the window shows an image of that width, and saves it."""
        self.count += 1
        self.current = '%02d-%s' % (self.count, name)
        shown = self.js("const i = document.images[0];"
                        "return i && i.complete ? i.naturalWidth : 0")
        expect(shown == width, 'no image %d pixels wide is shown (%s)' % (width, shown))
        path = os.path.join(self.args.out, self.current + '.png')
        self.d.save_screenshot(path)
        print('step %s: %s ok (%s)' % (self.current, self.d.current_url, path), flush=True)

    # --- acting on it ----------------------------------------------------------

    def wait_for_new_page(self, action, old=None):
        """Runs action and waits for a page other than old (the current one)."""
        old = old or self.d.find_element(By.TAG_NAME, 'html')
        action()
        wait = WebDriverWait(self.d, PAGE_SECONDS)
        wait.until(lambda d: not self.is_current(old), 'no new page came')
        wait.until(lambda d: d.execute_script('return document.readyState') == 'complete',
                   'the page did not finish loading')

    @staticmethod
    def is_current(element):
        try:
            element.is_enabled()
            return True
        except WebDriverException:
            return False

    def shown_buttons(self, label):
        """The buttons with that label that the page shows."""
        return [b for b in self.d.find_elements(
                    By.CSS_SELECTOR, 'input[type=submit], input[type=button]')
                if b.get_attribute('value') == label and b.is_displayed()]

    def press(self, label):
        """Presses the shown button with that label and waits for the page it brings."""
        buttons = self.shown_buttons(label)
        expect(buttons, 'the page shows no button "%s"' % label)
        expect(buttons[0].is_enabled(), 'the button "%s" is disabled' % label)
        self.wait_for_new_page(buttons[0].click)

    def press_and_answer(self, label, question, accept):
        """Presses the button with that label, which must first ask a question
        holding question; accept answers OK and waits for the page it brings,
        otherwise the question is cancelled."""
        buttons = self.shown_buttons(label)
        expect(buttons and buttons[0].is_enabled(), 'the page shows no button "%s"' % label)
        old = self.d.find_element(By.TAG_NAME, 'html')
        buttons[0].click()
        try:
            alert = WebDriverWait(self.d, PAGE_SECONDS).until(expected_conditions.alert_is_present())
        except WebDriverException:
            raise StepFailed('"%s" did not ask before it acted' % label)
        expect(question in alert.text, '"%s" asks "%s"' % (label, alert.text))
        if accept:
            self.wait_for_new_page(alert.accept, old)
        else:
            alert.dismiss()

    def follow(self, text):
        """Follows the first link or link-like button whose text holds text."""
        links = [a for a in self.d.find_elements(By.CSS_SELECTOR, 'a, button') if text in a.text]
        expect(links, 'the page has no link "%s"' % text)
        self.wait_for_new_page(links[0].click)

    def choose(self, name, label):
        """Picks the option with that label in the list named name."""
        options = [o for o in self.d.find_elements(By.CSS_SELECTOR, 'select[name=%s] option' % name)
                   if o.text == label]
        expect(options, 'the list %s has no option "%s"' % (name, label))
        options[0].click()

    def back(self):
        self.wait_for_new_page(self.d.back)

    def arrive(self, command):
        """Waits for the page a page left at once for: the answer of command
        asked by GET, its address in the history in place of the one left."""
        WebDriverWait(self.d, PAGE_SECONDS).until(
            lambda d: ('/bin/qnpull?%s&' % command) in d.current_url and
            d.execute_script('return document.readyState') == 'complete',
            'no %s page came: %s' % (command, self.d.current_url))

    def open(self, path):
        self.d.get(self.args.url + path)

    def fill(self, field, value):
        element = self.d.find_element(By.ID, field)
        element.clear()
        element.send_keys(value)

    def log_in(self, password):
        self.fill('txUserName', self.args.user)
        self.fill('txPassword', password)
        self.press('ログイン')

    def post(self, path, fields):
        """Submits a form of the same origin, as a page of the site would."""
        self.wait_for_new_page(lambda: self.js(
            "const f = document.createElement('form');"
            "f.method = 'POST'; f.action = arguments[0];"
            "for (const [k, v] of Object.entries(arguments[1])) {"
            "  const i = document.createElement('input');"
            "  i.type = 'hidden'; i.name = k; i.value = v; f.appendChild(i); }"
            "document.body.appendChild(f); f.submit();", path, fields))

    def hidden(self, name):
        return self.d.find_element(By.CSS_SELECTOR, 'input[name=%s]' % name).get_attribute('value')

    def fetch(self, url):
        """The bytes of url as the browser gets them, with its cookies."""
        encoded = self.d.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch(arguments[0], {credentials: 'same-origin'}).then(r => r.arrayBuffer())"
            ".then(b => { let s = ''; for (const c of new Uint8Array(b)) s += String.fromCharCode(c);"
            "done(btoa(s)); }).catch(e => done('ERROR ' + e));", url)
        expect(not encoded.startswith('ERROR'), 'fetching %s failed: %s' % (url, encoded))
        return base64.b64decode(encoded)


# --- scenarios -------------------------------------------------------------------

def welcome(walk):
    """Opens "/" and logs in; the login goes straight on to the inbox."""
    walk.open('/')
    walk.check('login', shows=[LOGIN_PROMPT, 'ユーザー名', 'パスワード', 'ログイン'],
               hides=[END_SESSION])
    walk.log_in(walk.args.password)
    at_inbox(walk, 'inbox-after-login')


def at_inbox(walk, name):
    """The inbox, asked by GET once the login page has gone on to it."""
    walk.arrive('MailList')
    walk.check(name, shows=['受信箱', '新着メールを確認', 'ログアウト'], hides=['ようこそ'])


def session(walk):
    walk.open('/')
    expect(walk.d.current_url.endswith('FileName=login.kpx'),
           '"/" leads to %s, not the login page' % walk.d.current_url)
    walk.check('login', shows=[LOGIN_PROMPT, 'ユーザー名', 'パスワード'])
    wrong_then_right(walk)
    fields = session_fields(walk)
    walk.press('ログアウト')
    walk.check('logout', shows=[LOGGED_OUT])
    old_page_refused(walk, fields)


def wrong_then_right(walk):
    """A wrong password shows the login form again, with the reason and the
    name kept; the right password typed there logs in."""
    walk.log_in('not-' + walk.args.password)
    walk.check('wrong-password', shows=[AUTHENTICATION_FAILED, LOGIN_PROMPT, 'ログイン'],
               hides=['ようこそ', END_SESSION])
    kept = field_value(walk, 'txUserName')
    expect(kept == walk.args.user, 'the user name field holds "%s"' % kept)
    walk.fill('txPassword', walk.args.password)
    walk.press('ログイン')
    at_inbox(walk, 'inbox-after-retry')


def session_fields(walk):
    """The session fields of the current page's forms."""
    return {'UserName': walk.hidden('UserName'), 'Digest': walk.hidden('Digest')}


def old_page_refused(walk, fields):
    """The form of a page shown before the logout no longer works."""
    walk.post('/bin/qnpull?MailList', dict(fields, Mailbox='inbox', UseMailbox='1'))
    walk.check('old-page-refused', shows=[NOT_LOGGED_IN], hides=[s for s, _, _ in MAILBOX])


def template_texts(path):
    """The Japanese texts of a page template that every rendering shows: those
    outside its REPEAT, DEFINE and CONDITION blocks."""
    with open(path, 'rb') as f:
        lines = f.read().decode('cp932').splitlines()
    texts, block = [], False
    for line in lines:
        marker = re.match(r'<!--%(REPEAT|DEFINE|CONDITION)(DONE)?_', line, re.I)
        if marker:
            block = marker.group(2) is None
            continue
        if not block:
            texts += re.findall(r'[^\x00-\x7f]+', line)
    return texts


def pages(walk):
    welcome(walk)
    user, digest = walk.hidden('UserName'), walk.hidden('Digest')
    folder = os.path.join(walk.args.install, '_default', '_system', 'htmlform')
    templates = sorted(glob.glob(os.path.join(folder, '*.kpx')))
    expect(templates, 'no page templates in %s' % folder)
    for template in templates:
        name = os.path.basename(template)
        walk.post('/bin/qnshare?GenerateHtml',
                  {'FileName': name, 'UserName': user, 'Digest': digest})
        if name == 'welcome.kpx':
            # It is never seen: it goes on to the inbox.
            at_inbox(walk, 'page-welcome-goes-on')
            continue
        # A list page without messages says so.
        shows = [EMPTY_LIST] if name == 'msg_list.kpx' else []
        walk.check('page-' + name[:-4], shows=shows, source=template_texts(template))


def subjects_in_order(text):
    """The subjects of the sample mailbox in the order the page lists them."""
    found = [(text.find(subject), subject) for subject, _, _ in MAILBOX]
    expect(all(at >= 0 for at, _ in found), 'the list lacks subjects:\n%s' % text)
    return [subject for _, subject in sorted(found)]


def reading(walk):
    welcome(walk)
    walk.check('inbox', shows=[s for s, _, _ in MAILBOX] + [f for _, f, _ in MAILBOX])

    # The list names each sender and tells the address on hover.
    titles = walk.js("return Array.from(document.querySelectorAll('td[title]'), t => t.title)")
    expect('sato@example.jp' in titles, 'no sender address in the list: %s' % titles)

    walk.follow(MAILBOX[0][0])
    # The message page shows who really sent it: the address beside the name.
    walk.check('message', shows=[MAILBOX[0][0], MAILBOX[0][1] + ' <sato@example.jp>']
               + MEETING_BODY)
    walk.press('一覧に戻る')
    walk.check('inbox-again', shows=[MAILBOX[0][0]])

    walk.follow(MAILBOX[2][0])
    walk.check('message-with-image', shows=[MAILBOX[2][0], MAILBOX[2][1], PHOTO_TEXT, 'photo.png'])
    photo_link = [a for a in walk.d.find_elements(By.TAG_NAME, 'a')
                  if (a.get_attribute('href') or '').endswith('/photo.png')]
    expect(photo_link, 'no link to photo.png')
    thumbnail = walk.js("const i = arguments[0].querySelector('img');"
                        "return i && i.complete ? i.naturalWidth : 0", photo_link[0])
    expect(thumbnail == 200, 'the thumbnail of photo.png did not load (%s)' % thumbnail)
    url = photo_link[0].get_attribute('href')
    with open(os.path.join(walk.args.data, 'photo.png'), 'rb') as f:
        expect(walk.fetch(url) == f.read(), 'the served attachment differs from photo.png')
    window = walk.d.current_window_handle
    photo_link[0].click()
    open_image(walk, window)
    walk.check_image('attachment', width=200)
    close_image(walk, window)
    walk.check('back-to-message', shows=[MAILBOX[2][0], PHOTO_TEXT])

    walk.press('一覧に戻る')
    walk.check('inbox-from-message', shows=[MAILBOX[2][0]])
    walk.choose('SortType', '日付')
    # The box shows the list's own order: newest first, reversed.
    reverse = walk.d.find_element(By.CSS_SELECTOR, 'input[name=SortReverse]')
    expect(reverse.is_selected(), 'the newest-first list does not show as reversed')
    reverse.click()
    walk.press('並べ替える')
    text = walk.check('sorted-by-date')
    by_date = [s for s, _, _ in sorted(MAILBOX, key=lambda m: m[2])]
    shown = subjects_in_order(text)
    expect(shown == by_date, 'not oldest first: %s' % shown)

    fields = session_fields(walk)
    walk.press('ログアウト')
    walk.check('logout', shows=[LOGGED_OUT])
    old_page_refused(walk, fields)


def requests_to(walk, host):
    """The URLs on host that the browser asked for since the last call."""
    urls = []
    for entry in walk.d.get_log('performance'):
        message = json.loads(entry['message'])['message']
        if message['method'] == 'Network.requestWillBeSent':
            url = message['params']['request']['url']
            if host in url:
                urls.append(url)
    return urls


def todays_mail(walk):
    """Mail as it arrives today: UTF-8 text, an HTML newsletter with
    pictures on the network, an attachment named in RFC 2231 pieces."""
    welcome(walk)
    walk.check('inbox', shows=[t for s, f, _ in MAILBOX[5:] for t in (s, f)])

    walk.follow(MAILBOX[5][0])
    walk.check('utf8-message', shows=[MAILBOX[5][0], MAILBOX[5][1]] + PICNIC_BODY)
    walk.press('一覧に戻る')

    requests_to(walk, REMOTE_HOST)
    walk.follow(MAILBOX[6][0])
    walk.check('newsletter', shows=[MAILBOX[6][0], MAILBOX[6][1]] + NEWSLETTER_TEXT)
    remote = walk.js("return Array.from(document.querySelectorAll('img, [background], [style]'))"
                     ".map(e => e.outerHTML).filter(h => h.includes(arguments[0]))", REMOTE_HOST)
    expect(not remote, 'the page still names remote pictures: %s' % remote)
    links = walk.js("return Array.from(document.links).filter(a => a.href.includes(arguments[0]))"
                    ".map(a => [a.target, a.rel])", REMOTE_HOST)
    expect(links == [['_blank', 'noopener noreferrer']],
           'the link of the newsletter is not a safe new-tab link: %s' % links)
    asked = requests_to(walk, REMOTE_HOST)
    expect(not asked, 'the browser asked the network for %s' % asked)
    walk.press('一覧に戻る')

    walk.follow(MAILBOX[7][0])
    walk.check('rfc2231-attachment', shows=[MAILBOX[7][0], '三月分の請求書を添付します。', INVOICE_NAME])
    invoice = [a for a in walk.d.find_elements(By.TAG_NAME, 'a') if INVOICE_NAME in a.text]
    expect(invoice, 'no link named %s' % INVOICE_NAME)
    got = walk.fetch(invoice[0].get_attribute('href'))
    expect(got == INVOICE_TEXT.encode('utf-8'), 'the served attachment holds %r' % got)


def serve_other_site(pages):
    """Serves pages (name: HTML text) from another site, a free port of
    OTHER_SITE, in this process; its base URL."""
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body = pages.get(self.path.lstrip('/'), '').encode('utf-8')
            self.send_response(200 if body else 404)
            self.send_header('Content-Type', 'text/html; charset=utf-8')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer((OTHER_SITE, 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return 'http://%s:%d/' % (OTHER_SITE, server.server_address[1])


def logged_out(walk, name):
    """The inbox, asked for next, is refused: the browser holds no session."""
    walk.open('/bin/qnpull?MailList&Mailbox=inbox&UserName=' + walk.args.user)
    walk.check(name, shows=[NOT_LOGGED_IN], hides=[s for s, _, _ in MAILBOX])


def other_site(walk):
    """Pages of another site that log their visitor in, by a navigation and
    by a form, leave the browser logged out; a mail that holds a URL of our
    own send command shows it without a link."""
    login = walk.args.url + '/bin/qnentry?Login'
    fields = '&txUserName=%s&txPassword=%s' % (walk.args.user, walk.args.password)
    inputs = ''.join('<input type="hidden" name="%s" value="%s">' % (k, html.escape(v))
                     for k, v in (('txUserName', walk.args.user),
                                  ('txPassword', walk.args.password)))
    site = serve_other_site({
        'navigate.html': '<p>Moving on</p><script>location.href = %s;</script>'
                         % json.dumps(login + fields),
        'post.html': '<form id="f" method="POST" action="%s">%s</form>'
                     '<script>document.getElementById("f").submit();</script>'
                     % (html.escape(login), inputs),
    })
    # A login by GET is no login at all; a form from elsewhere is refused.
    for page, answer in (('navigate', '405 Method Not Allowed'), ('post', '403 Forbidden')):
        walk.wait_for_new_page(lambda: walk.d.get(site + page + '.html'))
        WebDriverWait(walk.d, PAGE_SECONDS).until(
            lambda d: d.current_url.startswith(walk.args.url), 'the page did not move on')
        walk.check('other-site-' + page, shows=[answer], hides=['ようこそ'], ours=False)
        logged_out(walk, 'after-other-site-' + page)

    welcome(walk)
    walk.follow(OWN_LINK_SUBJECT)
    walk.check('own-command-url', shows=[OWN_LINK_SUBJECT, OWN_LINK_TEXT, '/bin/qnpost?'])
    links = walk.js("return Array.from(document.links).map(a => a.href)"
                    ".filter(h => /qn(entry|pull|post|share)/i.test(h))")
    expect(not links, 'the mail links our own commands: %s' % links)
def whole_text(walk):
    """Plain text with '<' and '>' in it, and a multipart/alternative: the
    text reads whole, one alternative shows, and no attachments heading
    stands over a message without attachments."""
    welcome(walk)
    walk.follow(MAILBOX[8][0])
    title = walk.d.title
    walk.check('plain-and-alternative', shows=[MAILBOX[8][0]] + QUOTED_LINES + [SHOWN_ALTERNATIVE],
               hides=[HIDDEN_ALTERNATIVE, '添付ファイル', 'SCRIPT', 'script', 'changed'])
    expect(walk.d.title == title, "the mail's script ran: the title is %s" % walk.d.title)
    bold = walk.js("return Array.from(document.querySelectorAll('.mailtext b'))"
                   ".map(e => e.textContent)")
    expect(bold == ['HTML版'], 'bold text on the page: %s' % bold)
    links = walk.js("return Array.from(document.querySelectorAll('.mailtext a'))"
                    ".map(a => [a.textContent, a.getAttribute('href')])")
    expect(links == [['hanako@example.jp', "JavaScript:WinOpenWriteMail('hanako@example.jp')"],
                     ['http://example.jp/docs', 'http://example.jp/docs']],
           'the links of the text: %s' % links)


def fits_width(walk, width):
    """The page is laid out for a window width CSS pixels wide and needs no
    sideways scrolling."""
    inner, scroll = walk.js('return [window.innerWidth, document.documentElement.scrollWidth]')
    expect(inner == width, 'the page is laid out %d pixels wide, not %d' % (inner, width))
    expect(scroll <= inner, 'the page is %d pixels wide in a window of %d' % (scroll, inner))


def phone(walk):
    """The inbox, the mailbox page, a message and the compose page on a phone
    390 pixels wide."""
    welcome(walk)
    walk.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': 390, 'height': 844, 'deviceScaleFactor': 1, 'mobile': True})
    walk.wait_for_new_page(walk.d.refresh)
    walk.check('phone-inbox', shows=[s for s, _, _ in MAILBOX] + ['新着メールを確認'],
               hides=[EMPTY_LIST, 'Bytes'])
    fits_width(walk, 390)
    # Every row's sender, subject and date are shown inside the window, each
    # in a column wide enough for a few characters.
    cells = walk.js("return Array.from(document.querySelectorAll('#mailList tr')).slice(1)"
                    ".map(r => [2, 3, 4].map(i => { const b = r.cells[i].getBoundingClientRect();"
                    " return [r.cells[i].textContent.trim(), b.left, b.right]; }))")
    expect(len(cells) == len(MAILBOX), 'the list has %d rows' % len(cells))
    for row in cells:
        for text, left, right in row:
            expect(text and left >= 0 and right <= 390 and right - left >= 48,
                   'a sender, subject or date is not seen: %s' % row)
    walk.press('メールボックスの管理')
    walk.check('phone-mailboxes', shows=['受信箱', 'メールボックスの作成', '名前の変更'])
    fits_width(walk, 390)
    walk.press('一覧に戻る')
    walk.check('phone-inbox-again', shows=[MAILBOX[0][0]])
    walk.follow(MAILBOX[0][0])
    walk.check('phone-message', shows=MEETING_BODY)
    fits_width(walk, 390)
    bars = walk.js("return Array.from(document.querySelectorAll('table.toolbar'))"
                   ".filter(t => Array.from(t.querySelectorAll('input[type=submit]'))"
                   ".some(b => b.value == '一覧に戻る')).length")
    expect(bars == 2, 'the message has %d toolbars with "一覧に戻る", not one above and one '
           'below the body' % bars)
    walk.press('返信')
    walk.check('phone-reply', shows=['メールの作成', '送信する'])
    fits_width(walk, 390)


def back_after_logout(walk):
    """Back from the logout page, again and again, must not bring the inbox
    or a message into view, not even from the browser's back-forward cache:
    each is asked for again and refused."""
    to_inbox(walk)
    walk.follow(MAILBOX[0][0])
    walk.check('message', shows=MEETING_BODY)
    reloads_when_restored(walk, 'message-restored', MEETING_BODY)
    walk.press('一覧に戻る')
    walk.check('inbox-again', shows=[MAILBOX[0][0]])
    reloads_when_restored(walk, 'inbox-restored', [MAILBOX[0][0]])
    walk.press('ログアウト')
    walk.check('logout', shows=[LOGGED_OUT])
    for name in ('back-to-inbox', 'back-to-message', 'back-to-first-inbox'):
        walk.back()
        refused_after_back(walk, name)


def back_after_logout_phone(walk):
    window(walk, 390, 844, True)
    back_after_logout(walk)


def reloads_when_restored(walk, name, shows):
    """A page shown again whole from the back-forward cache, as browsers that
    keep no-store pages there show it (this Chromium keeps none), asks the
    server for itself anew."""
    walk.wait_for_new_page(lambda: walk.js(
        "window.dispatchEvent(new PageTransitionEvent('pageshow', {persisted: true}))"))
    walk.check(name, shows=shows)


def refused_after_back(walk, name):
    """The page Back brought says the browser is not logged in; a page the
    browser restored whole must reload into that."""
    try:
        WebDriverWait(walk.d, PAGE_SECONDS).until(
            lambda d: NOT_LOGGED_IN in d.find_element(By.TAG_NAME, 'body').text)
    except WebDriverException:
        pass
    text = walk.d.find_element(By.TAG_NAME, 'body').text
    for subject, sender, _ in MAILBOX:
        expect(subject not in text and sender not in text,
               'Back after the logout shows mail again:\n%s' % text)
    walk.check(name, shows=[NOT_LOGGED_IN])


def to_inbox(walk):
    """Opens "/", logs in and is taken on to the inbox."""
    walk.open('/')
    walk.check('login', shows=[LOGIN_PROMPT])
    walk.log_in(walk.args.password)
    at_inbox(walk, 'inbox')
    walk.check('inbox-listed', shows=[s for s, _, _ in MAILBOX])


def window(walk, width, height, mobile):
    walk.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})


def in_history(walk, name, move, shows):
    """Back or Forward brings the page again, asked for anew: no prompt to
    send a form again, no error page of the browser."""
    walk.wait_for_new_page(move)
    url = walk.d.current_url
    expect(url.startswith(walk.args.url + '/bin/'), 'the browser shows %s' % url)
    walk.check(name, shows=shows, hides=[NOT_LOGGED_IN])


def newest_first(walk):
    shown = subjects_in_order(walk.text())
    by_date = [s for s, _, _ in sorted(MAILBOX, key=lambda m: -m[2])]
    expect(shown == by_date, 'the inbox is not newest first: %s' % shown)


def shown_subject(walk):
    return walk.d.find_element(By.TAG_NAME, 'h1').text.strip()


def back_and_forward(walk, width, height, mobile):
    """The inbox, newest first; a message, its neighbour, then Back, Back and
    Forward, each page as it was."""
    window(walk, width, height, mobile)
    to_inbox(walk)
    newest_first(walk)
    first = MAILBOX[2][0]
    walk.follow(first)
    walk.check('message', shows=[first, PHOTO_TEXT])
    walk.press('次のメール')
    neighbour = shown_subject(walk)
    expect(neighbour != first and neighbour in [s for s, _, _ in MAILBOX],
           'the next message is "%s"' % neighbour)
    walk.check('next-message', shows=[neighbour])
    in_history(walk, 'back-to-message', walk.d.back, [first, PHOTO_TEXT])
    in_history(walk, 'back-to-inbox', walk.d.back, [s for s, _, _ in MAILBOX])
    newest_first(walk)
    in_history(walk, 'forward-to-message', walk.d.forward, [first, PHOTO_TEXT])
    if mobile:
        fits_width(walk, width)


def back_forward_desktop(walk):
    back_and_forward(walk, 1366, 768, False)


def back_forward_phone(walk):
    back_and_forward(walk, 390, 844, True)


def row_marks(walk):
    """Per subject of the list: is its row marked unread (bold, with a
    mark before the subject)?"""
    rows = walk.js("return Array.from(document.querySelectorAll('#mailList tr')).slice(1)"
                   ".map(r => { const b = r.querySelector('button');"
                   " const mark = getComputedStyle(b, '::before').content;"
                   " return [b.textContent.trim(), getComputedStyle(b).fontWeight >= 600"
                   " && mark != 'none' && mark != 'normal' && mark != ''] })")
    return dict(rows)


def sort_kept(walk):
    """Unread mail stands out; a list sorted by the reader stays so when a
    message is opened and left for the list, which comes back scrolled to
    that message."""
    window(walk, 1366, 360, False)
    to_inbox(walk)
    marks = row_marks(walk)
    expect(all(marks.values()), 'unread rows without the unread marks: %s' % marks)
    walk.choose('SortType', '件名')
    walk.press('並べ替える')
    order = subjects_in_order(walk.check('sorted-by-subject'))
    last = order[-1]
    walk.follow(last)
    walk.check('message', shows=[last])
    walk.press('一覧に戻る')
    walk.check('list-again', shows=[last])
    expect(subjects_in_order(walk.text()) == order,
           'the order was lost: %s' % subjects_in_order(walk.text()))
    chosen = walk.js("const s = document.querySelector('select[name=SortType]');"
                     "return s.options[s.selectedIndex].text")
    expect(chosen == '件名', 'the sort form shows "%s"' % chosen)
    marks = row_marks(walk)
    expect(not marks[last] and all(v for k, v in marks.items() if k != last),
           'after reading "%s" the unread marks are %s' % (last, marks))
    # The row of the message read is in view, the page scrolled down to it.
    seen = walk.js("const r = Array.from(document.querySelectorAll('#mailList tr'))"
                   ".find(r => r.cells[3].textContent.trim() == arguments[0]).getBoundingClientRect();"
                   "return [window.scrollY, r.top, r.bottom, window.innerHeight]", last)
    expect(seen[0] > 0 and seen[1] >= 0 and seen[2] <= seen[3],
           'the row of "%s" is not scrolled into view: %s' % (last, seen))


def compose(walk, to):
    """Fills the compose form with the letter, addressed to to."""
    walk.fill('txToAddress', to)
    walk.fill('txSubject', LETTER_SUBJECT)
    walk.fill('taMessageBody', '\n'.join(LETTER_BODY))


def field_value(walk, field):
    return walk.d.find_element(By.ID, field).get_attribute('value')


def letter_kept(walk, subject, lines):
    """The refused compose page still holds the letter's subject and body."""
    expect(field_value(walk, 'txSubject') == subject,
           'the subject was lost: "%s"' % field_value(walk, 'txSubject'))
    body = field_value(walk, 'taMessageBody').replace('\r\n', '\n')
    expect(body == '\n'.join(lines), 'the body was lost: "%s"' % body)


def sending(walk):
    welcome(walk)
    walk.check('inbox', shows=[MAILBOX[0][0]])
    # A mail address in a message opens the compose page addressed to it.
    walk.follow(MAILBOX[4][0])
    walk.check('message-with-address', shows=[MAILBOX[4][0], BUILDS_ADDRESS])
    walk.follow(BUILDS_ADDRESS)
    walk.check('compose-to-address', shows=['メールの作成'])
    expect(field_value(walk, 'txToAddress') == BUILDS_ADDRESS,
           'To is "%s", not the address' % field_value(walk, 'txToAddress'))
    walk.press('受信箱に戻る')
    walk.check('inbox-again', shows=[MAILBOX[0][0]])
    walk.press('メールを書く')
    walk.check('compose', shows=['メールの作成', '宛先', '件名', '重要度', '署名', '送信する'])
    expect(field_value(walk, 'txToAddress') == '', 'the new letter is addressed already')
    # An address-book reference that no book holds: the send is refused and
    # going back finds the letter as it was written.
    compose(walk, UNKNOWN_REFERENCE)
    walk.check('compose-filled')
    walk.press('送信する')
    # The refused page holds the letter as it was written.
    walk.check('refused', shows=['送信できませんでした', UNKNOWN_REFERENCE, '送信する'])
    letter_kept(walk, LETTER_SUBJECT, LETTER_BODY)
    walk.fill('txToAddress', LETTER_TO)
    walk.press('送信する')
    walk.check('sent', shows=['メールを送信しました。', '受信箱に戻る'])
    walk.press('受信箱に戻る')
    walk.check('inbox-after-sending', shows=[MAILBOX[0][0]])


def replying(walk):
    welcome(walk)
    walk.check('inbox', shows=[MAILBOX[0][0]])
    walk.follow(MAILBOX[0][0])
    walk.check('message', shows=[MAILBOX[0][0], '返信', '全員に返信', '転送'])
    # The plain reply goes to the sender alone, quoting the message.
    walk.press('返信')
    walk.check('reply', shows=['メールの作成', '元のメールに戻る', '送信する'])
    for field, wanted in (('txToAddress', MEETING_SENDER), ('txCcAddress', ''),
                          ('txSubject', 'Re: ' + MAILBOX[0][0])):
        expect(field_value(walk, field) == wanted,
               '%s is "%s", not "%s"' % (field, field_value(walk, field), wanted))
    quoted = field_value(walk, 'taMessageBody').replace('\r\n', '\n')
    for line in MEETING_BODY:
        expect('> ' + line in quoted, 'the reply does not quote "%s":\n%s' % (line, quoted))
    # A file picked from the disk, and the answer above the quote.
    files = walk.d.find_elements(By.CSS_SELECTOR, 'input[type=file][name=flAttach]')
    expect(files, 'the reply page has no file input')
    files[0].send_keys(os.path.join(walk.args.data, 'photo.png'))
    body = walk.d.find_element(By.ID, 'taMessageBody')
    body.send_keys(Keys.CONTROL, Keys.HOME)
    body.send_keys('\n'.join(REPLY_LINES) + '\n\n')
    walk.check('reply-filled')
    walk.press('送信する')
    walk.check('sent', shows=['メールを送信しました。', '受信箱に戻る'])


def checked_forward_parts(walk):
    return walk.js("return Array.from(document.querySelectorAll('input[name=ckAttach]'))"
                   ".filter(c => c.checked).map(c => c.parentNode.textContent.trim())")


def new_letter(walk, subject, body):
    walk.press('受信箱に戻る')
    walk.press('メールを書く')
    walk.fill('txSubject', subject)
    walk.fill('taMessageBody', '\n'.join(body))


def forwarding(walk):
    welcome(walk)
    walk.follow(MAILBOX[2][0])
    walk.check('message', shows=[MAILBOX[2][0], PHOTO_TEXT, '転送'])
    # The forward quotes the text as the page shows it and carries the photo.
    walk.press('転送')
    walk.check('forward', shows=['メールの作成', 'photo.png', '送信する'])
    body = field_value(walk, 'taMessageBody').replace('\r\n', '\n')
    expect(PHOTO_TEXT in body, 'the forward does not carry the text:\n%s' % body)
    for raw in ('Content-', 'browser-boundary', '$B'):
        expect(raw not in body, 'the forward shows "%s":\n%s' % (raw, body))
    parts = checked_forward_parts(walk)
    expect(parts == ['photo.png'], 'the ticked parts are %s' % parts)
    walk.fill('txToAddress', FORWARD_TO)
    walk.press('送信する')
    walk.check('forward-sent', shows=['メールを送信しました。'])
    # Cc alone addresses a letter.
    new_letter(walk, 'Cc only', ['Cc だけの手紙'])
    walk.fill('txCcAddress', CC_ONLY)
    walk.check('cc-only-filled')
    walk.press('送信する')
    walk.check('cc-only-sent', shows=['メールを送信しました。'])
    # A letter to no one (not even the copy to oneself) comes back filled,
    # saying what is missing.
    new_letter(walk, NO_RECIPIENT_SUBJECT, NO_RECIPIENT_BODY)
    walk.fill('txBccAddress', '')
    walk.check('no-recipient-filled')
    walk.press('送信する')
    walk.check('no-recipient', shows=['送信できませんでした', NO_RECIPIENT, '送信する',
                                      '受信箱に戻る'])
    letter_kept(walk, NO_RECIPIENT_SUBJECT, NO_RECIPIENT_BODY)
    walk.fill('txToAddress', LATE_TO)
    walk.press('送信する')
    walk.check('addressed-sent', shows=['メールを送信しました。', '受信箱に戻る'])
    walk.press('受信箱に戻る')
    walk.check('inbox-after', shows=[MAILBOX[0][0]])


def listed(walk):
    """The subjects of the sample mailbox that the list page shows."""
    rows = walk.js("return Array.from(document.querySelectorAll('#mailList tr')).slice(1)"
                   ".map(r => r.cells[3].textContent.trim())")
    return sorted(rows)


def tick(walk, subject):
    """Ticks the check box of the list's row with that subject."""
    boxes = walk.js("return Array.from(document.querySelectorAll('#mailList tr'))"
                    ".filter(r => r.cells[3].textContent.trim() == arguments[0])"
                    ".map(r => r.querySelector('input[type=checkbox]'))", subject)
    expect(len(boxes) == 1 and boxes[0], 'no one check box for "%s"' % subject)
    boxes[0].click()
    expect(boxes[0].is_selected(), 'the box of "%s" is not ticked' % subject)


def filing(walk):
    """A mailbox of one's own with a Japanese title, mail moved into it from
    the inbox's check boxes, removed from its page into the trash, and
    removed for good there."""
    moved = [MAILBOX[1][0], MAILBOX[3][0]]
    welcome(walk)
    walk.check('inbox', shows=[s for s, _, _ in MAILBOX])
    boxes = walk.d.find_elements(By.CSS_SELECTOR, '#mailList input[type=checkbox][name^=ck]')
    expect(len(boxes) == len(MAILBOX), 'the list has %d check boxes' % len(boxes))

    walk.press('メールボックスの管理')
    walk.check('mailboxes', shows=['受信箱', 'メールボックスの作成', '表示名の変更'])
    walk.fill('txNewMailbox', 'work')
    walk.press('作成する')
    walk.arrive('MailboxList')
    walk.check('created', shows=['メールボックス「work」を作成しました。', 'work',
                                 'メールボックスの作成'])
    walk.choose('MailboxName', 'work (work)')
    walk.fill('txMailboxTitle', '仕事')
    walk.press('表示名を変更する')
    walk.arrive('MailboxList')
    walk.check('titled', shows=['メールボックス「work」の表示名を「仕事」に変更しました。',
                                '受信箱', '仕事', 'work'],
               hides=['メールボックス「work」を作成しました。'])

    walk.follow('受信箱')
    walk.check('inbox-with-mailboxes', shows=[s for s, _, _ in MAILBOX] + ['メールボックスを開く'])
    for subject in moved:
        tick(walk, subject)
    walk.choose('DstMailbox', '仕事')
    walk.check('ticked', shows=['移動', 'コピー'])
    walk.press('移動')
    walk.arrive('MailList')
    walk.check('inbox-after-move', shows=[MOVED], hides=moved)
    expect(listed(walk) == sorted(s for s, _, _ in MAILBOX if s not in moved),
           'the inbox lists %s' % listed(walk))

    walk.choose('Mailbox', '仕事')
    walk.press('メールボックスを開く')
    walk.check('work', shows=['仕事'] + moved)
    expect(listed(walk) == sorted(moved), 'the mailbox 仕事 lists %s' % listed(walk))

    walk.follow(moved[0])
    walk.check('message-in-work', shows=[moved[0], '削除'])
    walk.press('削除')
    walk.arrive('MailList')
    walk.check('work-after-removal', shows=[REMOVED, '仕事', moved[1]], hides=[moved[0]])
    expect(listed(walk) == [moved[1]], 'the mailbox 仕事 lists %s' % listed(walk))

    walk.choose('Mailbox', 'ごみ箱')
    walk.press('メールボックスを開く')
    walk.check('trash', shows=['ごみ箱', moved[0]])
    expect(listed(walk) == [moved[0]], 'the trash lists %s' % listed(walk))
    tick(walk, moved[0])
    walk.press_and_answer('削除', '完全に削除', accept=True)
    walk.arrive('MailList')
    walk.check('empty-trash', shows=[REMOVED, 'ごみ箱', EMPTY_LIST])


def straight_to_mail(walk, width):
    """No page stands between the user and the mail, in a window width
    pixels wide: a wrong then the right password on the login form's own
    page, the inbox right after the login, a mailbox command answered on the
    mailbox page and a move on the list, each with its notice shown once."""
    walk.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': 844 if width < 600 else 768, 'deviceScaleFactor': 1,
        'mobile': width < 600})
    walk.open('/')
    walk.check('login', shows=[LOGIN_PROMPT], hides=[END_SESSION, AUTHENTICATION_FAILED])
    wrong_then_right(walk)
    fits_width(walk, width)

    walk.press('メールボックスの管理')
    walk.fill('txNewMailbox', '仕事')
    walk.press('作成する')
    walk.arrive('MailboxList')
    walk.check('created', shows=['メールボックス「仕事」を作成しました。', '仕事',
                                 'メールボックスの作成'])
    fits_width(walk, width)
    walk.wait_for_new_page(walk.d.refresh)
    walk.check('mailboxes-reloaded', shows=['仕事'], hides=['を作成しました。'])

    walk.press('一覧に戻る')
    walk.check('inbox', shows=[s for s, _, _ in MAILBOX])
    tick(walk, MAILBOX[0][0])
    walk.choose('DstMailbox', '仕事')
    walk.press('移動')
    walk.arrive('MailList')
    walk.check('moved', shows=[MOVED, '受信箱'] + [s for s, _, _ in MAILBOX[1:]],
               hides=[MAILBOX[0][0]])
    fits_width(walk, width)
    notice = walk.js("return document.getElementById('notice').className")
    expect(notice == 'notice', 'the notice of a move that was done reads as "%s"' % notice)
    walk.wait_for_new_page(walk.d.refresh)
    walk.check('moved-reloaded', shows=[MAILBOX[1][0]], hides=[MOVED, MAILBOX[0][0]])


def to_list(walk):
    """A command's result goes on at once to the list it acted on."""
    walk.arrive('MailList')


def open_mailbox(walk, title):
    """Opens the mailbox with that title from the list page's chooser."""
    walk.choose('Mailbox', title)
    walk.press('メールボックスを開く')


def mailbox_lists(walk):
    """The list page's two mailbox lists: the titles of the one that opens a
    mailbox, with the one it shows as chosen, and the (value, title) pairs of
    the copy and move target, with the index of the one chosen."""
    return walk.js(
        "const open = document.querySelector('select[name=Mailbox]');"
        "const target = document.querySelector('select[name=DstMailbox]');"
        "return {open: Array.from(open.options, o => o.text),"
        "        shown: open.selectedIndex < 0 ? '' : open.options[open.selectedIndex].text,"
        "        targets: Array.from(target.options, o => [o.value, o.text]),"
        "        target: target.selectedIndex};")


def check_mailbox_lists(walk, shown, targets):
    """The chooser shows shown as the open mailbox, with the inbox first; the
    targets start with no choice and are the other mailboxes, the inbox
    first when it is one of them."""
    lists = mailbox_lists(walk)
    expect(lists['shown'] == shown, 'the open mailbox shows as "%s", not "%s"'
           % (lists['shown'], shown))
    expect(lists['open'][0] == '受信箱', 'the mailboxes are listed as %s' % lists['open'])
    expect(lists['target'] == 0 and lists['targets'][0][0] == '',
           'the target list starts with %s chosen' % lists['targets'][lists['target']])
    titles = [title for _, title in lists['targets'][1:]]
    expect(sorted(titles) == sorted(targets), 'the targets are %s' % titles)
    if '受信箱' in targets:
        expect(titles[0] == '受信箱', 'the inbox is not the first target: %s' % titles)


def make_mailbox(walk, name, title=None):
    """Makes the mailbox on the mailbox page and gives it its title."""
    walk.press('メールボックスの管理')
    walk.fill('txNewMailbox', name)
    walk.press('作成する')
    walk.arrive('MailboxList')
    if title:
        walk.choose('MailboxName', '%s (%s)' % (name, name))
        walk.fill('txMailboxTitle', title)
        walk.press('表示名を変更する')
        walk.arrive('MailboxList')


def button_state(walk, label):
    """Whether the page shows the button with that label, and whether it is enabled."""
    buttons = walk.shown_buttons(label)
    return (bool(buttons), bool(buttons) and buttons[0].is_enabled())


def mailbox_choices(walk):
    """The list's mailbox chooser shows the open mailbox and the inbox first;
    copy and move offer the other mailboxes and wait for one to be chosen."""
    welcome(walk)
    # Outside the trash a removal asks nothing: it can be undone.
    tick(walk, MAILBOX[8][0])
    walk.press('削除')
    to_list(walk)
    # "archive" comes before the inbox by name and in the server's order.
    make_mailbox(walk, 'archive', '保管')
    # The next day: the inbox as the pages name it ("inbox"), not as an
    # IMAP4 server lists it ("INBOX").
    walk.press('ログアウト')
    welcome(walk)
    walk.check('inbox', shows=['受信箱', MAILBOX[1][0]], hides=[MAILBOX[8][0]])
    check_mailbox_lists(walk, '受信箱', ['保管', 'ごみ箱'])
    expect(button_state(walk, 'ごみ箱を空にする') == (False, False),
           'the inbox offers to empty the trash')
    tick(walk, MAILBOX[1][0])
    states = [button_state(walk, label) for label in ('削除', 'コピー', '移動')]
    expect(states == [(True, True), (True, False), (True, False)],
           'with no target, remove, copy and move are %s' % states)
    walk.choose('DstMailbox', '保管')
    expect(button_state(walk, '移動') == (True, True), 'move is not enabled with a target')
    walk.check('move-to-archive', shows=['移動'])
    walk.press('移動')
    to_list(walk)
    walk.check('inbox-after-move', hides=[MAILBOX[1][0]])
    open_mailbox(walk, '保管')
    walk.check('archive', shows=['保管', MAILBOX[1][0]])
    check_mailbox_lists(walk, '保管', ['受信箱', 'ごみ箱'])


def trash(walk):
    """On a phone: inside the trash a removal and emptying it ask first, and
    a cancel keeps the mail."""
    welcome(walk)
    walk.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': 390, 'height': 844, 'deviceScaleFactor': 1, 'mobile': True})
    removed = [MAILBOX[1][0], MAILBOX[8][0]]
    for subject in removed:
        tick(walk, subject)
    walk.press('削除')
    to_list(walk)
    walk.check('inbox', hides=removed)
    expect(button_state(walk, 'ごみ箱を空にする') == (False, False),
           'the inbox offers to empty the trash')
    fits_width(walk, 390)

    open_mailbox(walk, 'ごみ箱')
    walk.check('trash', shows=['ごみ箱', 'ごみ箱を空にする'] + removed)
    check_mailbox_lists(walk, 'ごみ箱', ['受信箱'])
    fits_width(walk, 390)
    # A removal here is final: it asks, and a cancel keeps the mail.
    tick(walk, removed[0])
    walk.press_and_answer('削除', '完全に削除', accept=False)
    open_mailbox(walk, 'ごみ箱')
    walk.check('trash-removal-cancelled', shows=removed)
    tick(walk, removed[0])
    walk.press_and_answer('削除', '完全に削除', accept=True)
    to_list(walk)
    walk.check('trash-after-removal', shows=['ごみ箱'])
    expect(listed(walk) == [removed[1]], 'the trash lists %s' % listed(walk))

    walk.press_and_answer('ごみ箱を空にする', 'すべて完全に削除', accept=False)
    open_mailbox(walk, 'ごみ箱')
    walk.check('trash-emptying-cancelled', shows=[removed[1]])
    walk.press_and_answer('ごみ箱を空にする', 'すべて完全に削除', accept=True)
    to_list(walk)
    walk.check('trash-emptied', shows=['ごみ箱', EMPTY_LIST], hides=removed)
    # Emptying the trash takes nothing else.
    open_mailbox(walk, '受信箱')
    walk.check('inbox-at-the-end')
    expect(listed(walk) == sorted(s for s, _, _ in MAILBOX if s not in removed),
           'the inbox lists %s' % listed(walk))


def open_image(walk, window):
    """The attachment opens in a new window or in this one."""
    WebDriverWait(walk.d, PAGE_SECONDS).until(
        lambda d: len(d.window_handles) > 1 or d.current_url.endswith('photo.png'),
        'the attachment did not open')
    others = [h for h in walk.d.window_handles if h != window]
    if others:
        walk.d.switch_to.window(others[0])
    WebDriverWait(walk.d, PAGE_SECONDS).until(
        lambda d: d.execute_script('return document.readyState') == 'complete')


def close_image(walk, window):
    if walk.d.current_window_handle != window:
        walk.d.close()
        walk.d.switch_to.window(window)
    else:
        walk.back()


SCENARIOS = {'session': session, 'pages': pages, 'reading': reading, 'todays-mail': todays_mail,
             'whole-text': whole_text, 'sending': sending, 'replying': replying,
             'forwarding': forwarding, 'phone': phone, 'back-after-logout': back_after_logout,
             'back-after-logout-phone': back_after_logout_phone,
             'filing': filing, 'other-site': other_site,
             'back-forward': back_forward_desktop, 'back-forward-phone': back_forward_phone,
             'sort-kept': sort_kept,
             'straight-to-mail': lambda walk: straight_to_mail(walk, 1366),
             'straight-to-mail-phone': lambda walk: straight_to_mail(walk, 390),
             'mailbox-choices': mailbox_choices, 'trash': trash}


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    # Every request the pages make, for the steps that check none leaves.
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
    for flag in FLAGS + ['--user-data-dir=' + profile]:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.set_page_load_timeout(PAGE_SECONDS)
    driver.set_script_timeout(PAGE_SECONDS)
    return driver


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('scenario', choices=SCENARIOS)
    for option in ('url', 'user', 'password', 'out', 'install', 'data'):
        parser.add_argument('--' + option, required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix='qn-chromium-') as profile:
        driver = start_browser(profile)
        walk = Walk(driver, args)
        try:
            SCENARIOS[args.scenario](walk)
        except (StepFailed, WebDriverException) as failure:
            failed = os.path.join(args.out, 'FAILED-%02d-after-%s' % (walk.count + 1, walk.current))
            print('step %02d (after %s) FAILED at %s: %s' % (
                walk.count + 1, walk.current, driver.current_url, failure), flush=True)
            try:
                driver.save_screenshot(failed + '.png')
                with open(failed + '.html', 'w', encoding='utf-8') as f:
                    f.write(driver.page_source)
            except WebDriverException:
                pass
            return 1
        finally:
            driver.quit()
    print('%d steps passed' % walk.count)
    return 0


if __name__ == '__main__':
    sys.exit(main())
