#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** A command record for an application command target: the command's information, what it does
    and when it may be used. Its owner answers juce::ApplicationCommandTarget's questions with it.
    Message thread only.
*/
class Command
{
public:
    /** Runs with the details of an invocation. */
    using Action = std::function<void (const juce::ApplicationCommandTarget::InvocationInfo&)>;
    /** Runs without the details; used when there is no Action. */
    using SimpleAction = std::function<void()>;
    /** Tells whether the command may be used now. */
    using EnabledCheck = std::function<bool()>;

    explicit Command (const juce::ApplicationCommandInfo& info,
                      Action action = {},
                      SimpleAction simpleAction = {},
                      EnabledCheck isEnabled = {});

    void setAction (Action newAction)                   { action = std::move (newAction); }
    void setSimpleAction (SimpleAction newAction)       { simpleAction = std::move (newAction); }
    void setEnabledCheck (EnabledCheck newCheck)        { isEnabled = std::move (newCheck); }

    /** Copies the stored information into result; then, when there is an enabled check, its answer
        decides the disabled flag (juce::ApplicationCommandInfo::isDisabled), whatever the stored
        flags say. Without a check the stored flags stand. */
    void getCommandInfo (juce::ApplicationCommandInfo& result) const;

    /** Runs the Action with info when there is one, otherwise the SimpleAction. Returns whether an
        action ran: a command without actions does nothing and returns false. */
    bool invoke (const juce::ApplicationCommandTarget::InvocationInfo& info) const;

    juce::CommandID getCommandID() const noexcept { return info.commandID; }

private:
    juce::ApplicationCommandInfo info;
    Action action;
    SimpleAction simpleAction;
    EnabledCheck isEnabled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Command)
};

} // namespace tavrel
