#include "EditorTestSupport.h"

TEST (SettingsRedirection, SettingsFileLivesInTheTemporaryFolder)
{
    EXPECT_TRUE (displaytest::settingsFile().isAChildOf (displaytest::settingsRoot()));
}
