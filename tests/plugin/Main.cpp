#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The framework's message manager lives for the whole run; this thread is
// its message thread, as a host's user-interface thread would be.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
