"""End to end on the real binaries: start-up city lookup, a short scan
started and stopped with the button, and closing the window.

Usage: main_road_test.py VOSTREL SIMULATOR ARTIFACT_DIR
"""

import json
import subprocess
import sys
import time
import urllib.request

from window_session import CAPTION, SERVICE_PORT, WindowSession, isolate_network, wait_until

ENDPOINT = f"http://127.0.0.1:{SERVICE_PORT}/wapclient/douyuCard.do"
CITY_BODY = ('{"headerInfo": { "functionCode": "getProvinceAndCityCode"},"requestContent":'
             '{"type":1,"provincecode":"600101","sessionid":"7b52c09e4f61a3d8c2e07b95f4a16d2c"}}')
PAGE_BODY = ('{"headerInfo": { "functionCode": "queryKingCardNumber"},"requestContent":{"shop":"",'
             '"sessionid":"7b52c09e4f61a3d8c2e07b95f4a16d2c",'
             '"salesprodid":"3A1F9C62B8E47D05F2C9A6B1E83D7F406BC2E95A","contnumber":"",'
             '"pageindex":@3,"pagesize":10,"provincecode":"@1","areacode":"@2","islast":"1"}}')
DEFAULT_HEADERS = [
    ["Accept", "*/*"],
    ["Referer", ENDPOINT],
    ["Accept-Language", "zh-cn"],
    ["User-Agent", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"],
    ["Content-Type", "application/x-www-form-urlencoded"],
]
START_BUTTON = (23 + 113 // 2, 346 + 176 + 32 // 2)  # 按钮_开始 in the client area


def first_city_code():
    """The area code of the simulator's first city of 600101, as the window
    holds it: an integer, so a leading zero is gone."""
    request = urllib.request.Request(ENDPOINT, data=CITY_BODY.encode(), method="POST")
    with urllib.request.urlopen(request, timeout=10) as reply:
        text = reply.read().decode("utf-8", "replace")
    start = text.index('"areaCode":"') + len('"areaCode":"')
    return int(text[start:text.index('"', start)])


def applied_headers(logged):
    return [h for h in logged["headers"] if h[0] not in ("Host", "Content-Length")]


def page_requests(session):
    return [r for r in session.requests() if "queryKingCardNumber" in r["body"]]


def page_of(logged):
    body = logged["body"]
    start = body.index('"pageindex":') + len('"pageindex":')
    return int(body[start:body.index(",", start)])


def expect_fixed_size(session):
    """The window manager lets the user move and minimise the window, but
    neither resize nor maximise it: a request to maximise changes nothing."""
    actions = session.allowed_actions()
    for allowed in ("_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"):
        assert allowed in actions, f"{allowed} missing: {actions}"
    for refused in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                    "_NET_WM_ACTION_MAXIMIZE_VERT"):
        assert refused not in actions, f"{refused} allowed: {actions}"
    before = session.geometry()
    subprocess.run(["wmctrl", "-r", "Vostrel", "-b", "add,maximized_vert,maximized_horz"],
                   env=session.env, check=True)
    time.sleep(0.3)
    assert session.geometry() == before, f"{before} became {session.geometry()}"


def main(vostrel, simulator, artifacts):
    with WindowSession(vostrel, simulator, artifacts=artifacts) as session:
        session.launch()
        assert session.title() == CAPTION, f"caption {session.title()!r}"
        expect_fixed_size(session)

        lookup = wait_until(lambda: session.requests(), 30, "the city lookup")[0]
        assert lookup["method"] == "POST" and lookup["path"] == "/wapclient/douyuCard.do"
        assert lookup["body"] == CITY_BODY, lookup["body"]
        assert applied_headers(lookup) == DEFAULT_HEADERS, lookup["headers"]
        area = first_city_code()
        time.sleep(0.5)  # let the window fill the city list before the click

        session.click(*START_BUTTON)
        wait_until(lambda: len(page_requests(session)) >= 8, 30, "eight pages")
        session.screenshot("scanning.png")
        session.click(*START_BUTTON)
        time.sleep(1.0)  # the page in flight completes; nothing follows it
        pages = page_requests(session)
        time.sleep(0.5)
        assert len(page_requests(session)) == len(pages), "requests went on after the stop"

        assert [page_of(p) for p in pages] == list(range(1, len(pages) + 1))
        for logged in pages:
            expected = (PAGE_BODY.replace("@1", "600101").replace("@2", str(area))
                        .replace("@3", str(page_of(logged))))
            assert logged["body"] == expected, (logged["body"], expected)
            assert applied_headers(logged) == DEFAULT_HEADERS, logged["headers"]

        session.click(*START_BUTTON)  # a new scan, closed while it runs
        wait_until(lambda: len(page_requests(session)) >= len(pages) + 3, 30, "a second scan")
        seconds = session.close_window()
        assert seconds is not None and seconds < 1.0, f"exit took {seconds} s"
        assert session.app.returncode == 0, f"exit status {session.app.returncode}"
    print(f"main road: {len(pages)} pages scanned and stopped; closed in {seconds:.3f} s")


if __name__ == "__main__":
    isolate_network()
    main(*sys.argv[1:4])
