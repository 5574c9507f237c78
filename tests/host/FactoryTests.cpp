// What a host's scanner reads from the module before it creates anything:
// entry points, factory information, the class table, class identifiers and
// the compatibility answer.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

using namespace host;

namespace
{
    // Widens each byte to one UTF-16 unit, which gives the right text only for 7-bit ASCII input.
    std::u16string utf16 (const char* ascii)
    {
        return std::u16string (ascii, ascii + std::strlen (ascii));
    }

    // Reads the SDK's 16-bit characters up to their terminator, so they compare directly with the
    // widened ASCII strings.
    std::u16string utf16 (const Vst::TChar* text)
    {
        return std::u16string (reinterpret_cast<const char16_t*> (text));
    }

    /** The 16 bytes a class identifier has in this SDK's byte order: the two
        class words, then the manufacturer code "Tbrv" and the plug-in code "Vesk". */
    std::array<unsigned char, 16> expectedClassId (uint32 word1, uint32 word2)
    {
        // Starts at zero; both branches below then fill the first eight bytes, and the codes fill
        // the rest.
        std::array<unsigned char, 16> id {};

       #if COM_COMPATIBLE
        // Windows: the first word little-endian, the second as two little-endian halves.
        id = { (unsigned char) word1, (unsigned char) (word1 >> 8), (unsigned char) (word1 >> 16), (unsigned char) (word1 >> 24),
               (unsigned char) (word2 >> 16), (unsigned char) (word2 >> 24), (unsigned char) word2, (unsigned char) (word2 >> 8) };
       #else
        // Without COM compatibility each word is stored most significant byte first, so 0xABCDEF01
        // becomes AB CD EF 01.
        id = { (unsigned char) (word1 >> 24), (unsigned char) (word1 >> 16), (unsigned char) (word1 >> 8), (unsigned char) word1,
               (unsigned char) (word2 >> 24), (unsigned char) (word2 >> 16), (unsigned char) (word2 >> 8), (unsigned char) word2 };
       #endif

        // The array holds nine characters with the terminator, but only the eight code bytes are
        // copied, filling bytes 8 to 15.
        const char codes[] = "TbrvVesk";
        std::memcpy (id.data() + 8, codes, 8);
        return id;
    }

    // Copies the identifier into an array, so that gtest can compare two identifiers with
    // EXPECT_EQ and print every byte when they differ.
    std::array<unsigned char, 16> bytesOf (const TUID id)
    {
        std::array<unsigned char, 16> result {};
        std::memcpy (result.data(), id, 16);
        return result;
    }

    // One row per class, in the order the factory lists them.
    struct ExpectedClass
    {
        const char* category;
        const char* subCategories;
        uint32 word2;
    };

    // Index i here must match factory index i; every class shares the first word used by the tests
    // and differs only in the second.
    const ExpectedClass expectedClasses[] = {
        { "Audio Module Class",         "Fx|Analyzer", 0x9182FAEB },
        { "Component Controller Class", "Fx|Analyzer", 0x1234ABCD },
        { "Plugin Compatibility Class", "",            0xC0DEF00D },
    };
}

//==============================================================================
TEST (Module, IsABundleWithTheLinuxEntryPoints)
{
    // The bundle is a directory whose name ends in .vst3; the shared library inside it must be a
    // regular file.
    EXPECT_EQ (PluginModule::bundlePath().filename(), "VESK.vst3");
    EXPECT_TRUE (std::filesystem::is_regular_file (PluginModule::binaryPath())) << PluginModule::binaryPath();

    auto& module = PluginModule::get();

    // These three are the exports a Linux host resolves: the factory getter and the module's entry
    // and exit calls.
    for (const char* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (module.symbol (name), nullptr) << name;
}

// Compares the module's JSON description with what the loaded factory reports.
TEST (Module, ModuleInfoBesideTheBinaryAgreesWithTheFactory)
{
    // Hosts may read this file instead of loading the module to list it.
    const auto path = PluginModule::bundlePath() / "Contents" / "Resources" / "moduleinfo.json";
    // Opened from the bundle's Resources folder, beside the binary that hosts load.
    std::ifstream file (path);
    ASSERT_TRUE (file.good()) << path;

    // Reads the whole file into one string, so the checks below are plain substring searches.
    std::stringstream text;
    text << file.rdbuf();
    const auto json = text.str();

    // Substring matches depend on exact formatting: one space after each colon and double quotes,
    // with no tolerance for other spacing.
    for (const char* expected : { "\"Vendor\": \"Tobrevanesca\"", "\"Name\": \"VESK\"", "\"Version\": \"1.0.0\"",
                                  "\"Fx\"", "\"Analyzer\"", "\"SDKVersion\": \"VST 3.7.12\"" })
        EXPECT_NE (json.find (expected), std::string::npos) << expected;

    auto& module = PluginModule::get();

    // Checks every class the factory lists, so a class added to the factory but not to the JSON
    // fails here.
    for (int32 i = 0; i < module.factory()->countClasses(); ++i)
    {
        PClassInfo info {};
        ASSERT_EQ (module.factory()->getClassInfo (i, &info), kResultOk);

        // Builds the identifier as 32 uppercase hex digits in byte order, for example a byte 0xAB
        // becomes "AB".
        std::string hex;
        for (int b = 0; b < 16; ++b)
        {
            static const char digits[] = "0123456789ABCDEF";
            // High nibble first, then low nibble, so the text reads in the same order as the
            // bytes.
            hex += digits[(static_cast<unsigned char> (info.cid[b]) >> 4) & 0xf];
            hex += digits[static_cast<unsigned char> (info.cid[b]) & 0xf];
        }

        // The JSON must hold this identifier in exactly this quoted form, uppercase and
        // unseparated.
        EXPECT_NE (json.find ("\"CID\": \"" + hex + "\""), std::string::npos) << info.category << " " << hex;
        EXPECT_NE (json.find (std::string ("\"Category\": \"") + info.category + "\""), std::string::npos) << info.category;
    }
}

// Calls the exported function directly rather than through the cached factory, so this test sees
// two fresh factories.
TEST (Factory, EachCallCreatesANewFactoryOwnedByTheHost)
{
    auto getFactory = reinterpret_cast<IPluginFactory* (PLUGIN_API*)()> (PluginModule::get().symbol ("GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);

    // Two calls must give two distinct objects, each owned by the caller.
    auto* first = getFactory();
    auto* second = getFactory();
    ASSERT_NE (first, nullptr);
    EXPECT_NE (first, second);

    // Each factory must hold only the caller's reference, so one release brings its count to zero.
    EXPECT_EQ (first->release(), 0u);
    EXPECT_EQ (second->release(), 0u);
}

TEST (Factory, InformationNamesTheVendorOnly)
{
    // Zero-initialised, so any field the factory leaves unset stays empty and shows up in the
    // checks.
    PFactoryInfo info {};
    ASSERT_EQ (PluginModule::get().factory()->getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "Tobrevanesca");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // Checked both as the number 16 and as the named Unicode flag, so no other flag may be set.
    EXPECT_EQ (info.flags, 16);
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

// Each class must report the same facts through the plain, the extended and the Unicode class
// information.
TEST (Factory, ReportsThreeClassesInAllThreeForms)
{
    auto& module = PluginModule::get();
    // The extended and Unicode factory forms come from queries on the same factory; both must be
    // present.
    auto factory2 = module.factory2();
    auto factory3 = module.factory3();
    ASSERT_TRUE (factory2);
    ASSERT_TRUE (factory3);

    // Exactly three classes, which also bounds the loop below.
    ASSERT_EQ (module.factory()->countClasses(), 3);

    for (int32 i = 0; i < 3; ++i)
    {
        // The row for this index; the trace names the category in any failure message.
        const auto& e = expectedClasses[i];
        SCOPED_TRACE (e.category);

        PClassInfo info {};
        ASSERT_EQ (module.factory()->getClassInfo (i, &info), kResultOk);
        EXPECT_STREQ (info.category, e.category);
        EXPECT_STREQ (info.name, "VESK");
        // The same cardinality value must appear in all three forms.
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        // The identifier must follow the byte layout of expectedClassId with the shared first word
        // and this class's second word.
        EXPECT_EQ (bytesOf (info.cid), expectedClassId (0xABCDEF01, e.word2));

        // The extended form must agree with the plain one on identifier, cardinality, category and
        // name, and adds flags, subcategories, vendor and versions.
        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info2), kResultOk);
        EXPECT_TRUE (sameId (info2.cid, info.cid));
        EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info2.category, e.category);
        EXPECT_STREQ (info2.name, "VESK");
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, e.subCategories);
        EXPECT_STREQ (info2.vendor, "Tobrevanesca");
        EXPECT_STREQ (info2.version, "1.0.0");
        EXPECT_STREQ (info2.sdkVersion, "VST 3.7.12");

        // In the Unicode form the names, vendor and versions are 16-bit strings, compared after
        // widening; category and subcategories stay 8-bit.
        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &infoW), kResultOk);
        EXPECT_TRUE (sameId (infoW.cid, info.cid));
        EXPECT_EQ (infoW.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (infoW.category, e.category);
        EXPECT_EQ (utf16 (infoW.name), utf16 ("VESK"));
        EXPECT_EQ (infoW.classFlags, 0u);
        EXPECT_STREQ (infoW.subCategories, e.subCategories);
        EXPECT_EQ (utf16 (infoW.vendor), utf16 ("Tobrevanesca"));
        EXPECT_EQ (utf16 (infoW.version), utf16 ("1.0.0"));
        EXPECT_EQ (utf16 (infoW.sdkVersion), utf16 ("VST 3.7.12"));
    }
}

// Checks the audio class at index 0 byte by byte, without going through expectedClassId.
TEST (Factory, AudioComponentClassIdIsTheFrameworksWordsThenTheCodes)
{
    PClassInfo info {};
    ASSERT_EQ (PluginModule::get().factory()->getClassInfo (0, &info), kResultOk);

    // Spelled out for this platform, so that a change of scheme cannot hide
    // behind a shared helper.
   #if COM_COMPATIBLE
    const std::array<unsigned char, 16> expected { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA,
                                                   'T', 'b', 'r', 'v', 'V', 'e', 's', 'k' };
   #else
    // Traced from the words 0xABCDEF01 and 0x9182FAEB stored most significant byte first, followed
    // by the eight code characters.
    const std::array<unsigned char, 16> expected { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB,
                                                   'T', 'b', 'r', 'v', 'V', 'e', 's', 'k' };
   #endif

    EXPECT_EQ (bytesOf (info.cid), expected);
}

// An identifier built from the shared first word with a second word that no class in the table
// uses.
TEST (Factory, CreatesNothingForAnUnknownClass)
{
    // Its second word, 1, differs from every row of expectedClasses, so no class can match.
    auto unknown = expectedClassId (0xABCDEF01, 0x00000001);
    // Set to a non-null value first, so the test can tell that the factory cleared the pointer
    // itself.
    void* object = reinterpret_cast<void*> (0x1);

    EXPECT_NE (PluginModule::get().factory()->createInstance (reinterpret_cast<const char*> (unknown.data()),
                                                              FUnknown_iid, &object),
               kResultOk);
    // A failed creation must also leave the out pointer null.
    EXPECT_EQ (object, nullptr);
}

//==============================================================================
TEST (Compatibility, AnswerIsExactlyAnEmptyJsonArray)
{
    auto& module = PluginModule::get();
    // Looks up the compatibility class's identifier from the module instead of spelling out its
    // bytes.
    const auto cid = module.classId (kPluginCompatibilityClass);

    void* object = nullptr;
    // On success the new object carries one reference for the caller, which the Ref below adopts.
    ASSERT_EQ (module.factory()->createInstance (cid.data(), IPluginCompatibility_iid, &object), kResultOk);
    Ref<IPluginCompatibility> compatibility (static_cast<IPluginCompatibility*> (object));

    // Asked with no instance open, then again while one is open.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "no instance open" : "an instance open");
        // Stays empty in the first round; in the second it holds an open instance until the end of
        // that round.
        std::unique_ptr<PluginInstance> open;

        if (round == 1)
            open = std::make_unique<PluginInstance>();

        // A fresh stream each round, so the answer from the first round cannot carry over.
        Ref<MemoryStream> stream (new MemoryStream());
        EXPECT_EQ (compatibility->getCompatibilityJSON (stream.get()), kResultOk);
        // The whole stream must be exactly an opening and a closing bracket, with no whitespace
        // and no terminator.
        EXPECT_EQ (std::string (stream->data.begin(), stream->data.end()), "[]");
        // The size check also rules out any trailing byte, such as a terminating zero, that a
        // string comparison might miss.
        EXPECT_EQ (stream->data.size(), 2u);
    }
}

// Checks that a failed write makes the compatibility answer fail instead of reporting success.
TEST (Compatibility, ReportsTheStreamsRefusal)
{
    auto& module = PluginModule::get();
    const auto cid = module.classId (kPluginCompatibilityClass);

    void* object = nullptr;
    ASSERT_EQ (module.factory()->createInstance (cid.data(), IPluginCompatibility_iid, &object), kResultOk);
    Ref<IPluginCompatibility> compatibility (static_cast<IPluginCompatibility*> (object));

    Ref<MemoryStream> stream (new MemoryStream());
    // Every write now returns kResultFalse, so the JSON cannot be stored.
    stream->refuseWrites = true;
    // The refusal must come back as kResultFalse, not as success or as another error.
    EXPECT_EQ (compatibility->getCompatibilityJSON (stream.get()), kResultFalse);
}
