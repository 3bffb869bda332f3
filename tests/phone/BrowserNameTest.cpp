/*
 * Runs browserName over a table of user-agent texts, comparing the short name it gives with the
 * one expected, then checks how far a long unrecognised text is cut.
 */
#include "phone/BrowserName.h"

#include <gtest/gtest.h>
#include <string>

using quelmora::phone::browserName;

namespace {

struct Named {
    const char* userAgent;
    // Browser, major version and system: 120.0.6099.144 is expected as 120. Where no browser is
    // recognised but the system is, a Portuguese word takes the browser's place; an empty text
    // gets a fixed phrase.
    const char* expected;
};

// Browsers built on Chrome or Safari name those too: the browser's own mark and version must win.
const Named browsers[] = {
    {"Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/120.0.6099.144 Mobile Safari/537.36",
     "Chrome 120 · Android"},
    {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
     "Version/17.1 Mobile/15E148 Safari/604.1",
     "Safari 17 · iPhone"},
    {"Mozilla/5.0 (iPad; CPU OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
     "CriOS/119.0.6045.169 Mobile/15E148 Safari/604.1",
     "Chrome 119 · iPad"},
    {"Mozilla/5.0 (Linux; Android 13; SAMSUNG SM-A536B) AppleWebKit/537.36 (KHTML, like Gecko) "
     "SamsungBrowser/23.0 Chrome/115.0.0.0 Mobile Safari/537.36",
     "Samsung Internet 23 · Android"},
    {"Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile "
     "Safari/537.36 EdgA/120.0.2210.115",
     "Edge 120 · Android"},
    {"Mozilla/5.0 (Android 14; Mobile; rv:121.0) Gecko/121.0 Firefox/121.0", "Firefox 121 · Android"},
    {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
     "Safari/537.36 OPR/106.0.0.0",
     "Opera 106 · Windows"},
    {"Mozilla/5.0 (X11; Linux x86_64)", "navegador · Linux"},
    {"curl/8.4.0", "curl/8.4.0"},
    {"", "navegador sem nome"},
};

} // namespace

TEST(BrowserName, NamesTheBrowserItsVersionAndItsSystem) {
    // EXPECT and not ASSERT, so a failing row is reported with its user agent and the later rows
    // still run.
    for (const Named& named : browsers)
        EXPECT_EQ(browserName(named.userAgent), named.expected) << named.userAgent;
}

TEST(BrowserName, AnUnknownLongTextIsCutShort) {
    // Of 500 characters the first 40 are expected back; "curl/8.4.0" in the table, with 10, stays
    // whole.
    const std::string unknown(500, 'x');
    EXPECT_EQ(browserName(unknown), std::string(40, 'x'));
}
