// A ped model's sex: the models the mod knows without asking, else the gender word of
// the game's model info, read only where the memory query says it is safe.
#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel-rt/host/link.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/crew/model_sex.h"

namespace {

using namespace ormel;

TEST(ModelSexWords, Table) {
    const struct {
        u32 word;
        u8 sex;
    } cases[] = {{0xDF83B9AF, model_sex::kFemale}, {0x3AB4ABB3, model_sex::kFemale},  {0xB0ECE884, model_sex::kMale},
                 {0xB8BD4666, model_sex::kMale},   {0x12345678, model_sex::kUnknown}, {0, model_sex::kUnknown}};
    for (const auto& c : cases)
        EXPECT_EQ(sex_of_gender_word(c.word), c.sex) << std::hex << c.word;
}

class ModelSexInGame : public GamePlayWorld {};

TEST_F(ModelSexInGame, KnownModelsFirstAndNothingUnsafe) {
    EXPECT_EQ(ped_model_sex(kCrewModels[6]), model_sex::kFemale);
    EXPECT_EQ(ped_model_sex(kCrewModels[0]), model_sex::kMale);
    EXPECT_EQ(ped_model_sex(kBossModelFemale), model_sex::kFemale);
    EXPECT_EQ(ped_model_sex(0x51000000000000FF), model_sex::kUnknown); // the game has no such model
    // This stand-in image has no memory query in its import slots: the word is never read.
    standin::ModelSpec spec;
    spec.hash = 0x5100000000000001;
    spec.gender = 0xDF83B9AF;
    game().add_model(spec);
    EXPECT_EQ(ped_model_sex(spec.hash), model_sex::kUnknown);
    // Nor without a game image.
    const u64 base = ORMEL_LINK.image_base;
    ORMEL_LINK.image_base = 0;
    EXPECT_EQ(ped_model_sex(spec.hash), model_sex::kUnknown);
    EXPECT_EQ(ped_model_sex(kCrewModels[9]), model_sex::kFemale);
    ORMEL_LINK.image_base = base;
}

TEST_F(ModelSexInGame, PedIsFemaleByItsModelWhileItLives) {
    const standin::EntityRef woman = game().spawn(standin::Kind::Ped, {{4, 4, 1}});
    const standin::EntityRef man = game().spawn(standin::Kind::Ped, {{6, 4, 1}});
    game().add_model({kCrewModels[6], standin::ModelKind::Ped});
    game().add_model({kCrewModels[0], standin::ModelKind::Ped});
    game().set_model(woman, kCrewModels[6]);
    game().set_model(man, kCrewModels[0]);
    const Ped her = ped(woman);
    const Ped him = ped(man);
    EXPECT_TRUE(ped_is_female(her));
    EXPECT_FALSE(ped_is_female(him));
    game().remove(woman);
    EXPECT_FALSE(ped_is_female(her));
}

} // namespace
