// Tests of the access lock's decisions: unlock, the two passwords and the service codes.
#include "sonavel/editor/access_rules.h"

#include <gtest/gtest.h>

namespace dq5 {
namespace {

// The stored password must itself be four digits: a three-digit match and an empty match are both
// refused, so equality alone never unlocks.
TEST(AccessRules, UnlockNeedsTheFourDigitPanelPassword) {
    EXPECT_TRUE(UnlockAccepted("1234", "1234"));
    EXPECT_FALSE(UnlockAccepted("1235", "1234"));
    EXPECT_FALSE(UnlockAccepted("123", "123")); // a password the processor never sends
    EXPECT_FALSE(UnlockAccepted("", ""));
}

// IsPassword(text, n) holds only for exactly n characters that are all digits; a letter or space
// fails it even at the right length, as "12a4" and "12 456" show.
TEST(AccessRules, APasswordIsExactlyItsLengthOfDigits) {
    EXPECT_TRUE(IsPassword("1234", 4));
    EXPECT_TRUE(IsPassword("654321", 6));
    EXPECT_FALSE(IsPassword("123", 4));
    EXPECT_FALSE(IsPassword("12345", 4));
    EXPECT_FALSE(IsPassword("12a4", 4));
    EXPECT_FALSE(IsPassword("12 456", 6));
}

TEST(AccessRules, OldPanelPasswordWaitsForFourDigitsOnline) {
    struct Case {
        const char* Typed;
        bool Online;
        OldPasswordStep Step;
    };
    // Wait covers both an unfinished entry and an offline session, and a five-character entry also
    // waits rather than counting as wrong; Wrong comes only from four online digits that differ
    // from the stored password.
    const Case cases[] = {
        {"123", true, OldPasswordStep::Wait},   {"1234", true, OldPasswordStep::Accepted},
        {"4321", true, OldPasswordStep::Wrong}, {"1234", false, OldPasswordStep::Wait},
        {"12345", true, OldPasswordStep::Wait},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckOldPanelPassword(c.Typed, "1234", c.Online), c.Step) << c.Typed;
    }
}

// A correct six-digit entry gives Offline instead of Opened when not online, and a five-digit
// stored password refuses even a matching entry.
TEST(AccessRules, AdminEntry) {
    EXPECT_EQ(CheckAdminEntry("123456", "123456", true), AdminEntry::Opened);
    EXPECT_EQ(CheckAdminEntry("123456", "123456", false), AdminEntry::Offline);
    EXPECT_EQ(CheckAdminEntry("123457", "123456", true), AdminEntry::Wrong);
    EXPECT_EQ(CheckAdminEntry("12345", "12345", true), AdminEntry::Wrong);
}

TEST(AccessRules, AdminPasswordChange) {
    using S = AdminChange::Step;
    struct Case {
        const char *Old, *New, *Confirm;
        bool Online;
        S Step;
        bool ConfirmOpen;
    };
    // The steps go in order: Wait until the old password is complete and online, Typing while the
    // new one is partial, ConfirmOpen once the new one has six digits, then Send, Mismatch or
    // SameAsCurrent when the confirmation decides.
    const Case cases[] = {
        {"12345", "", "", true, S::Wait, false},         // old not complete
        {"123456", "", "", false, S::Wait, false},       // offline
        {"123456", "65", "", true, S::Typing, false},    // new field open
        {"123456", "654321", "", true, S::Typing, true}, // confirm field open
        {"123456", "654321", "654321", true, S::Send, true},
        {"123456", "654321", "654320", true, S::Mismatch, true},
        {"123456", "123456", "123456", true, S::SameAsCurrent, true}, // clears, sends nothing
    };
    for (const Case& c : cases) {
        const AdminChange r = CheckAdminChange(c.Old, c.New, c.Confirm, "123456", c.Online);
        EXPECT_EQ(r.Result, c.Step) << c.Old << " " << c.New << " " << c.Confirm;
        EXPECT_EQ(r.ConfirmOpen, c.ConfirmOpen) << c.New;
    }
}

TEST(AccessRules, EditsTakeDigitsOnlyUpToTheirLength) {
    // Non-digits are dropped before the length cut: "12a3-4 5" keeps the digits 1, 2, 3, 4 and 5,
    // and the limit of 4 leaves "1234".
    EXPECT_EQ(DigitsOnly("12a3-4 5", 4), "1234");
    EXPECT_EQ(DigitsOnly("", 6), "");
}

// Default-constructed codes already hold all three, and matching is case-sensitive, so the
// lower-case spelling of code A gives None.
TEST(AccessRules, ServiceCodesFromTheSettings) {
    ServiceCodes codes;
    EXPECT_EQ(MatchServiceCode("SERVICE7305", codes), ServiceCode::A);
    EXPECT_EQ(MatchServiceCode("techsup2863", codes), ServiceCode::B);
    EXPECT_EQ(MatchServiceCode("402715", codes), ServiceCode::C);
    EXPECT_EQ(MatchServiceCode("service7305", codes), ServiceCode::None);
    codes.C.clear(); // switched off in the settings
    // An emptied code never matches empty input, so switching a code off cannot be met by typing
    // nothing.
    EXPECT_EQ(MatchServiceCode("", codes), ServiceCode::None);
    EXPECT_EQ(MatchServiceCode("402715", codes), ServiceCode::None);
}

} // namespace
} // namespace dq5
