// The merge walk that finds entities that came or went between two pool samples.
#include <gtest/gtest.h>

#include <map>

#include "ormel/events/entity_watch.h"

namespace {

using namespace ormel;

std::map<u64, u64> g_models;
int g_model_reads = 0;

// An object missing from the map has no readable model. The counter shows how often the watch
// asks.
std::optional<u64> model_of(const Entity& e) {
    ++g_model_reads;
    auto it = g_models.find(e.object);
    return it == g_models.end() ? std::nullopt : std::optional<u64>(it->second);
}

Entity car(u64 object, u32 handle) { return Entity{object, handle, EntityKind::Vehicle}; }

struct Step {
    std::vector<Entity> created;
    std::vector<RemovedEntity> removed;
};

// `w` carries the previous sample between calls, while the two lists start empty, so a Step holds
// just this sample's changes.
Step sample(EntityWatch& w, std::vector<Entity> now) {
    Step s;
    track_kind(w, EntityKind::Vehicle, now, model_of, s.created, s.removed);
    return s;
}

TEST(EntityWatch, FirstSampleRecordsThenChangesAreReportedOnce) {
    g_models = {{0x100, 0xA}, {0x200, 0xB}, {0x300, 0xC}};
    g_model_reads = 0;
    EntityWatch w;
    Step first = sample(w, {car(0x100, 1), car(0x200, 2)});
    EXPECT_TRUE(first.created.empty());
    EXPECT_TRUE(first.removed.empty());
    EXPECT_EQ(g_model_reads, 2);

    // 0x200 is gone, 0x300 came, 0x100 stays (its model is not read again).
    g_models[0x100] = 0xFFFF;
    // One new read, for 0x300, takes the count from 2 to 3. The removed 0x200 is reported with the
    // 0xB stored when it was first seen, and the changed map entry for 0x100 goes unnoticed.
    Step second = sample(w, {car(0x100, 1), car(0x300, 3)});
    EXPECT_EQ(second.created, std::vector<Entity>{car(0x300, 3)});
    ASSERT_EQ(second.removed.size(), 1u);
    EXPECT_EQ(second.removed[0].entity, car(0x200, 2));
    EXPECT_TRUE(second.removed[0].model_known);
    EXPECT_EQ(second.removed[0].model, 0xBu);
    EXPECT_EQ(g_model_reads, 3);
    ASSERT_EQ(w.kinds.size(), 1u);
    EXPECT_EQ(w.kinds[0].entities[0].model, 0xAu); // recorded once, kept

    Step same = sample(w, {car(0x100, 1), car(0x300, 3)});
    EXPECT_TRUE(same.created.empty());
    EXPECT_TRUE(same.removed.empty());
}

TEST(EntityWatch, AReusedSlotIsOneRemovedAndOneCreated) {
    g_models = {{0x100, 0xA}};
    EntityWatch w;
    sample(w, {car(0x100, 0x20001), car(0x180, 0x20002)});
    g_models[0x100] = 0xD;
    // An entity is known by object and handle together: 0x100 stays but its handle goes from
    // 0x20001 to 0x40001, so the old one is removed with its stored 0xA, not the 0xD now in the
    // map.
    Step s = sample(w, {car(0x100, 0x40001), car(0x180, 0x20002)});
    EXPECT_EQ(s.created, std::vector<Entity>{car(0x100, 0x40001)});
    ASSERT_EQ(s.removed.size(), 1u);
    EXPECT_EQ(s.removed[0].entity.handle, 0x20001u);
    EXPECT_EQ(s.removed[0].model, 0xAu);              // the old entity's model
    EXPECT_FALSE(w.kinds[0].entities[1].model_known); // 0x180 never had one
}

TEST(EntityWatch, AnEmptySampleRemovesEverythingAndTheReturnIsCreated) {
    g_models = {};
    EntityWatch w;
    sample(w, {car(0x100, 1), car(0x200, 2), car(0x300, 3)});
    // An empty list is a sample like the others, not a restart: what returns after it counts as
    // created instead of being silently recorded, as in a first sample.
    Step empty = sample(w, {});
    ASSERT_EQ(empty.removed.size(), 3u);
    EXPECT_EQ(empty.removed[0].entity.object, 0x100u);
    EXPECT_EQ(empty.removed[2].entity.object, 0x300u);
    Step back = sample(w, {car(0x200, 2), car(0x300, 3)});
    EXPECT_EQ(back.created, (std::vector<Entity>{car(0x200, 2), car(0x300, 3)}));
    EXPECT_TRUE(back.removed.empty());
}

} // namespace
