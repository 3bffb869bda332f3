#include "ui/EventGate.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using quelmora::ui::EventGate;

// Which handlers run while another one is under way: a plain one never does, an admitted one only while the
// handler under way waits with the gate admitting, and never inside an admitted handler that does not wait
// itself, where it could act on what that handler is in the middle of.
TEST(EventGate, RunsAdmittedHandlersOnlyInsideAnAdmittingWait) {
    struct Case {
        const char* name;
        bool outerAdmits;
        bool innerAdmits;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no admission", false, false, {"outer"}},
        {"outer admits", true, false, {"outer", "admitted"}},
        {"both admit", true, true, {"outer", "admitted", "inside admitted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventGate gate;
        std::vector<std::string> ran;
        gate.run([&] {
            ran.push_back("outer");
            gate.run([&] { ran.push_back("plain"); });
            std::optional<EventGate::Admitting> admitting;
            if (c.outerAdmits)
                admitting.emplace(gate);
            gate.runAdmitted([&] {
                ran.push_back("admitted");
                gate.runAdmitted([&] { ran.push_back("before its own wait"); });
                std::optional<EventGate::Admitting> inner;
                if (c.innerAdmits)
                    inner.emplace(gate);
                gate.runAdmitted([&] { ran.push_back("inside admitted"); });
            });
        });
        EXPECT_EQ(ran, c.expected);
    }
}

// A search asked for inside an admitted handler waits for the outermost handler, whose work it follows, and
// once it is done the gate admits nothing and runs the next handler.
TEST(EventGate, DefersSearchesToTheOutermostHandler) {
    EventGate gate;
    std::vector<std::string> ran;
    gate.run([&] {
        const EventGate::Admitting admitting(gate);
        gate.runAdmitted([&] {
            gate.runOrDefer([&] { ran.push_back("search"); });
            ran.push_back("admitted");
        });
        ran.push_back("outer ends");
    });
    gate.runAdmitted([&] { ran.push_back("next"); });
    EXPECT_EQ(ran, (std::vector<std::string>{"admitted", "outer ends", "search", "next"}));
}
