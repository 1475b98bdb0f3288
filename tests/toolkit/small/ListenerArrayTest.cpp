/*
 * Tests a listener array's add, remove and call rules using Named listeners that append their
 * names to a shared log, so one call leaves a string such as "CBA". Rig adds A, B and C, and
 * callAll clears the log, calls every listener and returns the log. Each case sets whenCalled
 * hooks that change the list during the first call. After the hooks are cleared, a second call
 * shows the list they left. Further tests check that null and repeated additions are ignored and
 * that a listener that throws leaves the list usable.
 */
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "listeners/ListenerArray.h"

namespace
{
/** A listener that writes its name into the log when called, then does what its case asks. */
struct Named
{
    std::string name;
    // Points at the Rig's log, and heard dereferences it without a check, so it must be set before
    // any call.
    std::string* log = nullptr;
    std::function<void()> whenCalled;

    void heard()
    {
        *log += name;

        if (whenCalled)
            whenCalled();
    }
};

/** Listeners A, B and C added in that order (called C, B, A) and D, not added. */
struct Rig
{
    Rig()
    {
        // D is created but not added, so cases can add it during a call.
        for (const auto* name : { "A", "B", "C", "D" })
            named.emplace (name, Named { name, &log, {} });

        for (const auto* name : { "A", "B", "C" })
            list.add (&at (name));
    }

    // map::at throws for any name other than A to D.
    Named& at (const std::string& name) { return named.at (name); }

    std::string callAll()
    {
        log.clear();
        list.call ([] (Named& l) { l.heard(); });
        return log;
    }

    std::string log;
    // The list holds pointers to these entries, and a std::map keeps each entry at a fixed
    // address.
    std::map<std::string, Named> named;
    tavrel::ListenerArray<Named> list;
};

TEST (ListenerArray, AdditionsAndRemovalsDuringACallKeepJuceListenerListRules)
{
    // Each listener present when a call starts and not removed before its turn hears it once; a
    // listener removed before its turn does not; one added during the call does not.
    struct Case
    {
        const char* what;
        std::function<void (Rig&)> arrange;
        const char* firstCall;
        const char* nextCall;
    };

    const Case cases[] = {
        { "nothing changes", [] (Rig&) {}, "CBA", "CBA" },
        { "C removes A, not told yet", [] (Rig& r) { r.at ("C").whenCalled = [&r] { r.list.remove (&r.at ("A")); }; },
          "CB", "CB" },
        { "C removes B, the next to be told", [] (Rig& r) { r.at ("C").whenCalled = [&r] { r.list.remove (&r.at ("B")); }; },
          "CA", "CA" },
        { "C removes itself", [] (Rig& r) { r.at ("C").whenCalled = [&r] { r.list.remove (&r.at ("C")); }; },
          "CBA", "BA" },
        { "B removes C, already told", [] (Rig& r) { r.at ("B").whenCalled = [&r] { r.list.remove (&r.at ("C")); }; },
          "CBA", "BA" },
        { "C removes every listener", [] (Rig& r)
          {
              // C has already logged, so the first call reads only "C" and the second finds the
              // list empty.
              r.at ("C").whenCalled = [&r] { for (const auto* n : { "A", "B", "C" }) r.list.remove (&r.at (n)); };
          },
          "C", "" },
        { "C adds D", [] (Rig& r) { r.at ("C").whenCalled = [&r] { r.list.add (&r.at ("D")); }; },
          "CBA", "DCBA" },
        { "C removes A and adds it again", [] (Rig& r)
          {
              // A is removed before its turn, so it misses the first call even though it is back
              // in the list. Added again, it is called first next time, which gives "ACB".
              r.at ("C").whenCalled = [&r] { r.list.remove (&r.at ("A")); r.list.add (&r.at ("A")); };
          },
          "CB", "ACB" },
        { "B removes and adds C, already told", [] (Rig& r)
          {
              // C has already heard the first call, and once added again it is back at the front,
              // so both calls read "CBA".
              r.at ("B").whenCalled = [&r] { r.list.remove (&r.at ("C")); r.list.add (&r.at ("C")); };
          },
          "CBA", "CBA" },
        { "C removes D, never added, and null", [] (Rig& r)
          {
              // Removing a listener that was never added, or removing null, must leave the call
              // order untouched.
              r.at ("C").whenCalled = [&r] { r.list.remove (&r.at ("D")); r.list.remove (nullptr); };
          },
          "CBA", "CBA" },
        { "C calls again once, and B removes A in the inner call", [] (Rig& r)
          {
              // The flag is shared so every copy of the hook sees it. Trace: outer C logs C and
              // starts an inner call. Inner C logs C and returns. Inner B logs B and removes A, so
              // the inner call ends. Outer B logs B, and A is gone, which gives "CCBB".
              auto nested = std::make_shared<bool> (false);
              r.at ("C").whenCalled = [&r, nested]
              {
                  if (std::exchange (*nested, true))
                      return;

                  r.list.call ([] (Named& l) { l.heard(); });
              };
              r.at ("B").whenCalled = [&r] { r.list.remove (&r.at ("A")); };
          },
          "CCBB", "CB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        c.arrange (rig);
        EXPECT_EQ (rig.callAll(), c.firstCall);

        // All hooks are cleared so the second call shows only the list that the first call left.
        for (auto& [name, l] : rig.named)
            l.whenCalled = nullptr;

        EXPECT_EQ (rig.callAll(), c.nextCall);
    }
}

TEST (ListenerArray, NullAndRepeatedListenersAreNotAdded)
{
    Rig rig;
    rig.list.add (nullptr);
    rig.list.add (&rig.at ("A"));
    // Still the three from Rig: neither null nor the repeated A was added.
    EXPECT_EQ (rig.list.size(), 3);
    EXPECT_EQ (rig.callAll(), "CBA");
    EXPECT_FALSE (rig.list.contains (nullptr));
}

TEST (ListenerArray, ACallThatThrowsLeavesTheListUsable)
{
    Rig rig;
    rig.at ("B").whenCalled = [] { throw std::runtime_error ("listener failed"); };
    // B throws after C has logged, so the call stops partway through the list.
    EXPECT_THROW (rig.callAll(), std::runtime_error);

    rig.at ("B").whenCalled = nullptr;
    // Calling again after the interrupted call checks that it left nothing that would skip or
    // repeat a listener: "BA".
    rig.list.remove (&rig.at ("C"));
    EXPECT_EQ (rig.callAll(), "BA");
}

} // namespace
