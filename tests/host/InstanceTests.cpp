// One plug-in instance driven the way a host drives it: buses, the bypass
// parameter, processing setup and activation, audio and state.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <memory>

using namespace host;

namespace
{
    int32 busCount (PluginInstance& p, Vst::MediaType type, Vst::BusDirection direction)
    {
        return p.component->getBusCount (type, direction);
    }

    /** The bypass switch as the controller shows it to the host. */
    double bypassShown (PluginInstance& p)
    {
        // Reads what the controller reports, not the processor; the tests make the two agree
        // either by mirroring the edit or by restoring state, which feeds the controller as well.
        return p.controller->getParamNormalized (bypassId);
    }

    /** Sets the bypass switch through the audio path, as hosts automate it. */
    void setBypassWhileProcessing (PluginInstance& p, bool on)
    {
        // The 64-sample block only carries the parameter change; its content is not checked here.
        auto block = testSignal (2, 64, 77);
        auto out = silence (2, 64);
        ParameterChanges changes;
        changes.set (bypassId, on ? 1.0 : 0.0);
        // ASSERT_EQ in a void function returns from the helper on failure, so the controller then
        // keeps its old value.
        ASSERT_EQ (p.process (block, out, &changes), kResultTrue);

        // The host mirrors its own edit on the controller.
        p.controller->setParamNormalized (bypassId, on ? 1.0 : 0.0);
    }
}

//==============================================================================
TEST (Instance, HasOneStereoBusEachWayAndNoEventBuses)
{
    PluginInstance p;

    // The counts are read from the component, which owns the bus list; the processor is asked only
    // for layouts.
    EXPECT_EQ (busCount (p, Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (busCount (p, Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ (busCount (p, Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (busCount (p, Vst::kEvent, Vst::kOutput), 0);

    struct Expected { Vst::BusDirection direction; const char* name; };

    // Index 0 on each direction is the only audio bus, as the counts above established.
    for (const auto& e : { Expected { Vst::kInput, "Input" }, Expected { Vst::kOutput, "Output" } })
    {
        SCOPED_TRACE (e.name);
        Vst::BusInfo info {};
        ASSERT_EQ (p.component->getBusInfo (Vst::kAudio, e.direction, 0, info), kResultTrue);
        EXPECT_EQ (toAscii (info.name), e.name);
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (info.busType, Vst::kMain);
        // Masking isolates the default-active bit, so other flags the bus may carry do not affect
        // the result.
        EXPECT_EQ (info.flags & Vst::BusInfo::kDefaultActive, static_cast<uint32> (Vst::BusInfo::kDefaultActive));

        Vst::SpeakerArrangement arrangement = 0;
        // The layout is read from the processor, a separate interface from the component's bus
        // info, so both views must report stereo.
        ASSERT_EQ (p.processor->getBusArrangement (e.direction, 0, arrangement), kResultTrue);
        EXPECT_EQ (arrangement, Vst::SpeakerArr::kStereo);
    }
}

TEST (Instance, ReportsNoLatencyAndNoTail)
{
    PluginInstance p;
    // Setup comes before activation, the order a host uses.
    ASSERT_EQ (p.setup (48000.0, 512), kResultTrue);
    ASSERT_EQ (p.activate(), kResultOk);

    EXPECT_EQ (p.processor->getLatencySamples(), 0u);
    EXPECT_EQ (p.processor->getTailSamples(), static_cast<uint32> (Vst::kNoTail));
    // This pins kNoTail to 0, so the tail check above also means a reported tail of zero samples.
    EXPECT_EQ (Vst::kNoTail, 0);
}

TEST (Instance, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    namespace Arr = Vst::SpeakerArr;

    struct Case { const char* what; Vst::SpeakerArrangement in, out; bool accepted; };

    // Only pairs with the same mono or stereo layout on both sides are accepted; mismatched,
    // surround, three-channel and empty layouts are refused.
    const Case cases[] = {
        { "mono / mono",     Arr::kMono,     Arr::kMono,     true  },
        { "mono / stereo",   Arr::kMono,     Arr::kStereo,   false },
        { "stereo / mono",   Arr::kStereo,   Arr::kMono,     false },
        { "5.1 / 5.1",       Arr::k51,       Arr::k51,       false },
        { "LCR / LCR",       Arr::k30Cine,   Arr::k30Cine,   false },
        { "empty / empty",   Arr::kEmpty,    Arr::kEmpty,    false },
        { "stereo / stereo", Arr::kStereo,   Arr::kStereo,   true  },
    };

    PluginInstance p;

    // One instance goes through all cases, so each refused request starts from whatever layout the
    // previous case left; after "mono / mono" is accepted, the following refusals must still leave
    // a matching mono or stereo pair.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto in = c.in;
        auto out = c.out;
        EXPECT_EQ (p.processor->setBusArrangements (&in, 1, &out, 1), c.accepted ? kResultTrue : kResultFalse);

        // Whatever was asked, the buses stay in a layout the processor accepts.
        Vst::SpeakerArrangement nowIn = 0, nowOut = 0;
        ASSERT_EQ (p.processor->getBusArrangement (Vst::kInput, 0, nowIn), kResultTrue);
        ASSERT_EQ (p.processor->getBusArrangement (Vst::kOutput, 0, nowOut), kResultTrue);
        EXPECT_EQ (nowIn, nowOut);
        EXPECT_TRUE (nowIn == Arr::kMono || nowIn == Arr::kStereo);

        // The exact layout is checked only after acceptance; after a refusal, either mono or
        // stereo passes.
        if (c.accepted)
            EXPECT_EQ (nowIn, c.in);
    }

    // Mono audio passes through untouched as well.
    auto mono = Arr::kMono;
    auto monoOut = Arr::kMono;
    // The last case left stereo, so mono is set explicitly before activating.
    ASSERT_EQ (p.processor->setBusArrangements (&mono, 1, &monoOut, 1), kResultTrue);
    ASSERT_EQ (p.activate(), kResultOk);

    auto block = testSignal (1, 1024, 3);
    // A copy, since process may write into the block it is given.
    const auto input = block;
    auto out = silence (1, 1024);
    ASSERT_EQ (p.process (block, out), kResultTrue);
    // An empty difference means every sample, including the NaN and infinities testSignal plants,
    // came back with identical bits.
    EXPECT_EQ (bitDifference (out, input), "");

    // No rearranging while active.
    auto stereo = Arr::kStereo;
    auto stereoOut = Arr::kStereo;
    // The instance is left active here; its destructor deactivates it.
    EXPECT_EQ (p.processor->setBusArrangements (&stereo, 1, &stereoOut, 1), kResultFalse);
}

//==============================================================================
TEST (Instance, ExposesOnlyTheBypassSwitch)
{
    PluginInstance p;

    ASSERT_EQ (p.controller->getParameterCount(), 1);

    Vst::ParameterInfo info {};
    ASSERT_EQ (p.controller->getParameterInfo (0, info), kResultTrue);
    EXPECT_EQ (info.id, 0x62797073u);
    EXPECT_EQ (toAscii (info.title), "Bypass");
    // A step count of 1 makes the parameter a two-state switch, 0.0 off and 1.0 on.
    EXPECT_EQ (info.stepCount, 1);
    EXPECT_EQ (info.defaultNormalizedValue, 0.0);
    EXPECT_EQ (info.unitId, Vst::kRootUnitId);
    // Exact equality, so any further flag, such as read-only or hidden, fails the test.
    EXPECT_EQ (info.flags, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass);

    EXPECT_EQ (bypassShown (p), 0.0);

    // The single program has an empty name; with one program there is no
    // program-change parameter.
    auto units = query<Vst::IUnitInfo> (p.controller.get(), Vst::IUnitInfo_iid);
    ASSERT_TRUE (units);
    // One program list holding one program, as checked next.
    ASSERT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 name {};
    // The buffer starts non-empty, so an empty result proves getProgramName wrote the terminator
    // instead of leaving the buffer alone.
    name[0] = 'x';
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultTrue);
    EXPECT_EQ (toAscii (name), "");
}

TEST (Instance, SharesItsProcessorWithTheControllerThroughTheFrameworksInterface)
{
    PluginInstance p;

    // The identifier of the client's shared processor object: two words, then the codes.
    const TUID sharedProcessor = INLINE_UID (0x0101ABAB, 0xABCDEF01, 0x54627276, 0x5665736B);

   #if ! COM_COMPATIBLE
    // The spelled-out bytes pin the 16-byte layout INLINE_UID produces without COM_COMPATIBLE;
    // with it, the first words are stored in another byte order, so the comparison is skipped.
    const unsigned char spelledOut[16] = { 0x01, 0x01, 0xAB, 0xAB, 0xAB, 0xCD, 0xEF, 0x01,
                                           'T', 'b', 'r', 'v', 'V', 'e', 's', 'k' };
    EXPECT_EQ (std::memcmp (sharedProcessor, spelledOut, 16), 0);
   #endif

    auto shared = query<FUnknown> (p.component.get(), sharedProcessor);
    // Only checks that asking the component for this id yields some object.
    EXPECT_TRUE (shared);
}

//==============================================================================
TEST (Instance, RefusesSixtyFourBitProcessing)
{
    PluginInstance p;

    EXPECT_EQ (p.processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    EXPECT_EQ (p.processor->canProcessSampleSize (Vst::kSample64), kResultFalse);
    // A 64-bit setup is refused, just as the capability query above refuses it.
    EXPECT_EQ (p.setup (48000.0, 512, Vst::kSample64), kResultFalse);

    // The refused setup left 32-bit processing in place.
    ASSERT_EQ (p.activate(), kResultOk);
    auto block = testSignal (2, 512, 1);
    auto out = silence (2, 512);
    EXPECT_EQ (p.process (block, out), kResultTrue);
    EXPECT_EQ (bitDifference (out, block), "");
}

TEST (Instance, ActivationPreparesForTheSetupsRateAndBlockSize)
{
    // Rate and block size are not visible through VST3; a full block of the
    // set maximum, distinct on each channel, only comes back intact when the
    // client's channel buffers were prepared for that size. One instance goes
    // through every setup, as when the host's audio settings change.
    struct Case { double rate; int32 maxBlock; };

    PluginInstance p;

    // The rates include 0.0, which setup still accepts; block sizes drop to 64 and climb back to
    // 8192, so buffers prepared for an earlier, smaller block would be too short for the next full
    // block.
    for (const auto& c : { Case { 96000.0, 4096 }, Case { 22050.0, 64 }, Case { 0.0, 2048 }, Case { 192000.0, 8192 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.maxBlock << " samples");
        ASSERT_EQ (p.setup (c.rate, c.maxBlock), kResultTrue);
        ASSERT_EQ (p.activate(), kResultOk);

        // Three rounds with different seeds, so output left from an earlier round cannot pass for
        // this one.
        for (uint32 round = 0; round < 3; ++round)
        {
            auto block = testSignal (2, c.maxBlock, round);
            auto out = silence (2, c.maxBlock);
            ASSERT_EQ (p.process (block, out), kResultTrue);
            EXPECT_EQ (bitDifference (out, block), "") << "round " << round;
        }

        // Deactivating before the next setup follows the VST3 rule that processing setup happens
        // while inactive.
        ASSERT_EQ (p.deactivate(), kResultOk);
    }
}

TEST (Instance, ActivationWithoutSetupUsesTheDefaultBlockSize)
{
    PluginInstance p;
    // Activation with no setup call at all; the 1024-sample block must still come back intact.
    ASSERT_EQ (p.activate(), kResultOk);

    auto block = testSignal (2, 1024, 9);
    auto out = silence (2, 1024);
    ASSERT_EQ (p.process (block, out), kResultTrue);
    EXPECT_EQ (bitDifference (out, block), "");
}

//==============================================================================
TEST (Instance, AudioComesOutBitIdenticalWithAndWithoutBypass)
{
    PluginInstance p;
    ASSERT_EQ (p.setup (44100.0, 512), kResultTrue);
    ASSERT_EQ (p.activate(), kResultOk);

    // Off, on, then off again, so switching bypass back off is checked too; the instance stays
    // active throughout.
    for (const bool bypass : { false, true, false })
    {
        SCOPED_TRACE (bypass ? "bypassed" : "measuring");

        for (uint32 round = 0; round < 4; ++round)
        {
            // Block sizes per round: 512, 412, 312, then 1.
            const int samples = round == 3 ? 1 : 512 - static_cast<int> (round) * 100;
            // Seeds 0 to 3 while measuring and 10 to 13 while bypassed, so each pass gets
            // different audio.
            auto block = testSignal (2, samples, round + (bypass ? 10u : 0u));
            const auto input = block;
            auto out = silence (2, samples);

            // The switch travels with the first block of each pass.
            ParameterChanges changes;
            changes.set (bypassId, bypass ? 1.0 : 0.0);

            // Rounds 1 to 3 carry no changes and must keep the switch set in round 0.
            ASSERT_EQ (p.process (block, out, round == 0 ? &changes : nullptr), kResultTrue);
            EXPECT_EQ (bitDifference (out, input), "") << "separate buffers, round " << round;
            // The separate-buffer call must leave the host's input untouched.
            EXPECT_EQ (bitDifference (block, input), "") << "the host's input was written to";

            // Many hosts process in place.
            ASSERT_EQ (p.process (block, block), kResultTrue);
            EXPECT_EQ (bitDifference (block, input), "") << "in place, round " << round;
        }
    }
}

TEST (Instance, ParameterFlushWithoutAudioIsAccepted)
{
    PluginInstance p;
    ASSERT_EQ (p.activate(), kResultOk);

    ParameterChanges changes;
    changes.set (bypassId, 1.0);
    // The flush passes no audio buffers, only the change.
    EXPECT_EQ (p.flushParameters (changes), kResultTrue);

    // The switch took effect: it is what a saved state now holds.
    PluginInstance restored;
    // A second instance learns the switch only from the saved bytes.
    EXPECT_EQ (restored.restoreState (p.saveState()), kResultTrue);
    EXPECT_EQ (bypassShown (restored), 1.0);
}

//==============================================================================
TEST (Instance, StateHoldsOnlyTheBypassSwitch)
{
    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on ? "saved with bypass on" : "saved with bypass off");

        std::vector<char> saved;
        {
            // Scoped so the original is destroyed before the restore, and the bytes alone have to
            // carry the switch.
            PluginInstance original;
            ASSERT_EQ (original.activate(), kResultOk);
            setBypassWhileProcessing (original, on);
            saved = original.saveState();
        }

        // Nothing of the processor's own precedes the client's private section:
        // an 8-byte zero, the section, its 8-byte size, then the marker.
        const std::string marker = "JUCEPrivateData";
        // Room for the 8 leading zero bytes, the 8-byte size and the marker, plus at least one
        // byte of section.
        ASSERT_GT (saved.size(), 16 + marker.size());
        EXPECT_EQ (std::string (saved.end() - static_cast<long> (marker.size()), saved.end()), marker);

        int64 sectionSize = 0;
        // The size field sits just before the marker and is read in this machine's byte order.
        std::memcpy (&sectionSize, saved.data() + saved.size() - marker.size() - 8, 8);
        // Example: a 40-byte section gives 8 + 40 + 8 + 15 = 71 bytes, the marker being 15
        // characters.
        EXPECT_EQ (static_cast<int64> (saved.size()), 8 + sectionSize + 8 + static_cast<int64> (marker.size()));
        EXPECT_EQ (std::vector<char> (saved.begin(), saved.begin() + 8), std::vector<char> (8, 0));

        // A fresh instance set to the opposite takes the saved switch back.
        PluginInstance restored;
        ASSERT_EQ (restored.activate(), kResultOk);
        // Set to the opposite first, so a successful restore shows up as a change.
        setBypassWhileProcessing (restored, ! on);
        ASSERT_EQ (bypassShown (restored), on ? 0.0 : 1.0);

        EXPECT_EQ (restored.restoreState (saved), kResultTrue);
        EXPECT_EQ (bypassShown (restored), on ? 1.0 : 0.0);

        // And passes audio through untouched afterwards.
        auto block = testSignal (2, 256, 5);
        auto out = silence (2, 256);
        ASSERT_EQ (restored.process (block, out), kResultTrue);
        EXPECT_EQ (bitDifference (out, block), "");
    }
}

TEST (Instance, RestoringForeignDataChangesNothing)
{
    PluginInstance p;
    ASSERT_EQ (p.activate(), kResultOk);
    setBypassWhileProcessing (p, true);
    const auto before = p.saveState();

    // 300 bytes that follow no state layout: (i × 131 + 7) mod 256, so byte 0 is 7 and byte 1 is
    // 138.
    std::vector<char> foreign (300);
    for (size_t i = 0; i < foreign.size(); ++i)
        foreign[i] = static_cast<char> ((i * 131u + 7u) & 0xff);

    // The result is not checked; the test asks only that the switch and the saved bytes stay as
    // before.
    p.restoreState (foreign);

    EXPECT_EQ (bypassShown (p), 1.0);
    // Saving again must give exactly the earlier bytes.
    EXPECT_EQ (p.saveState(), before);
}
