/*
 * Tests the sound decoder list with two plug-ins, A and B, that accept data by its leading bytes
 * and count their closes. The first test checks that the plug-ins are asked in registration order,
 * that the instance header gets filled, and that each instance is closed through its own plug-in.
 * The second fills the list to kMaxSoundDecoders in a child process and checks that one more is
 * refused.
 */
#include "audio/sound_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/error.h"

namespace {

// Two plug-ins that take data by its first bytes: "PICK" is taken by both, so the one
// registered first must win; "ONLYB" only by the second.
struct TaggedInstance {
    SoundDecoderInstance header;
    char taker;
};
// Close calls per plug-in, A at index 0 and B at 1; reset before each case.
int closes[2];

template <char Taker>
SoundDecoderInstance* OpenTagged(const void* address, std::uint32_t length) {
    bool pick = length >= 4 && std::memcmp(address, "PICK", 4) == 0;
    bool onlyB = Taker == 'B' && length >= 5 && std::memcmp(address, "ONLYB", 5) == 0;
    if (!pick && !onlyB) return nullptr;
    // Both header fields start non-null; the checks below expect the plug-in's own table and a
    // null file, so OpenSoundDecoder must write over them.
    auto* instance = new TaggedInstance{{reinterpret_cast<const SoundDecoder*>(1), &closes}, Taker};
    return &instance->header;
}
std::int32_t ReadNothing(SoundDecoderInstance*, void*, std::int32_t) { return 0; }
std::int32_t One(SoundDecoderInstance*) { return 1; }
template <char Taker>
void CloseTagged(SoundDecoderInstance* instance) {
    ++closes[Taker - 'A'];
    delete reinterpret_cast<TaggedInstance*>(instance);
}
// Open, read, three callbacks that each answer 1, then close.
const SoundDecoder kA = {OpenTagged<'A'>, ReadNothing, One, One, One, CloseTagged<'A'>};
const SoundDecoder kB = {OpenTagged<'B'>, ReadNothing, One, One, One, CloseTagged<'B'>};

void RegisterTagged() {
    // The function-local static registers A and B once per process, A first, so A is asked first
    // for PICK.
    static bool registered = RegisterSoundDecoder(&kA) && RegisterSoundDecoder(&kB);
    ASSERT_TRUE(registered);
}

}  // namespace

TEST(SoundDecoderList, TheFirstPluginThatTakesTheDataWinsAndFillsTheHeader) {
    RegisterTagged();
    struct Case {
        const char* name;
        const char* data;
        char taker;  // 0: nobody
        const SoundDecoder* decoder;
    };
    const Case kCases[] = {
        {"both take it: the earlier", "PICK", 'A', &kA},
        {"only the later takes it", "ONLYB", 'B', &kB},
        {"nobody takes it", "NONE!", 0, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        closes[0] = closes[1] = 0;
        SoundDecoderInstance* instance =
            OpenSoundDecoder(c.data, static_cast<std::uint32_t>(std::strlen(c.data)));
        if (!c.taker) {
            EXPECT_EQ(instance, nullptr);
            EXPECT_STREQ(platform::LastError(), "SOUND: no decoder takes the data");
            continue;
        }
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(reinterpret_cast<TaggedInstance*>(instance)->taker, c.taker);
        EXPECT_EQ(instance->decoder, c.decoder);
        EXPECT_EQ(instance->file, nullptr);
        CloseSoundDecoder(instance);
        EXPECT_EQ(closes[c.taker - 'A'], 1) << "closed through its own decoder";
    }
    // A null instance must be ignored.
    CloseSoundDecoder(nullptr);
}

TEST(SoundDecoderList, RefusesRegistrationsPastItsHundredEntries) {
    // In a child process, so the full list does not outlive the test.
    EXPECT_EXIT(
        {
            if (RegisterSoundDecoder(nullptr)) std::exit(1);
            while (SoundDecoderCount() < kMaxSoundDecoders) {
                if (!RegisterSoundDecoder(&kA)) std::exit(2);
            }
            if (RegisterSoundDecoder(&kB)) std::exit(3);
            if (std::strcmp(platform::LastError(), "SOUND: the decoder list is full") != 0) std::exit(4);
            std::exit(SoundDecoderCount() == kMaxSoundDecoders ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}
