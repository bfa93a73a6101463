// The small-body fuzz target's entry run over inputs made from a real catalogue: the
// fixture's asteroid files and a small comet catalogue, cut into the seven files at
// shifting proportions, with bytes flipped. Every read must stay inside what was read
// (run under the sanitizers by `make asan`); nothing here checks values.
#include "asteroids_fixture.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
#include "../fuzz/fuzz_smallbodies.cpp"

TEST(SmallBodyFiles, FuzzEntryOverMutatedCataloguesStaysInside)
{
    asteroidsfx::CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    std::vector<uint8_t> body;
    for (const auto* f : {&cat.files.elements, &cat.files.names, &cat.files.descriptions})
        body.insert(body.end(), f->begin(), f->end());
    // A comet part: the asteroid element records read as comet sets, a one-entry index.
    body.insert(body.end(), cat.files.elements.begin(), cat.files.elements.end());
    CometNameEntry e{};
    std::memcpy(e.name, "Test", 4);
    e.first = 0;
    e.last = 4;
    uint8_t entry[kCometNameEntrySize];
    EncodeCometNameEntry(e, entry);
    body.insert(body.end(), entry, entry + sizeof entry);
    body.insert(body.end(), 5 * kCometDesignationSize, uint8_t('A'));
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> input(7);
        for (uint8_t& b : input)
            b = uint8_t(random());
        input.insert(input.end(), body.begin(), body.end());
        const int flips = round % 20;
        for (int k = 0; k < flips; ++k)
            input[7 + random() % body.size()] ^= uint8_t(1u << (random() % 8));
        if (round % 7 == 0)
            input.resize(7 + random() % body.size());
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
}
