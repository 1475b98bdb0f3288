#include "ui_toolkit/Command.h"

namespace tavrel
{

Command::Command (const juce::ApplicationCommandInfo& infoToUse,
                  Action actionToUse,
                  SimpleAction simpleActionToUse,
                  EnabledCheck isEnabledToUse)
    : info (infoToUse),
      action (std::move (actionToUse)),
      simpleAction (std::move (simpleActionToUse)),
      isEnabled (std::move (isEnabledToUse))
{
}

void Command::getCommandInfo (juce::ApplicationCommandInfo& result) const
{
    result = info;

    if (isEnabled)
        result.setActive (isEnabled());
}

bool Command::invoke (const juce::ApplicationCommandTarget::InvocationInfo& invocation) const
{
    // A command target's perform() runs on the message thread inside JUCE's dispatch: an exception
    // thrown from here would end the host. A command without actions is simply not performed.
    if (action)
    {
        action (invocation);
        return true;
    }

    if (simpleAction)
    {
        simpleAction();
        return true;
    }

    return false;
}

} // namespace tavrel
