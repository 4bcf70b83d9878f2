#pragma once
// A world with made-up body files in its game folders, a genome file of
// ours in the genetics folder, and creatures built from it step by step as
// the script commands build them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "agents/AgentManager.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "creature/Creature.h"
#include "display/SharedGallery.h"
#include "platform/PathStatus.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "support/CreatureBodyFiles.h"
#include "support/UnregisteredAgents.h"
#include "world/World.h"

namespace creature_body_test {

namespace cbf = creature_body_files;

// Gives the file a modification time well in the past and waits until its
// status is settled (only then is a read kept), at most a few seconds.
inline void MakeOld(const std::filesystem::path& path) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    platform::FileStamp stamp;
    for (int wait = 0; wait < 300 && platform::GetFileStamp(path.string(), stamp) && !stamp.settled; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class BodyTest : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        for (int directory : {IMAGES_DIR, BODY_DATA_DIR, OVERLAY_DATA_DIR, CREATURE_DATABASE_DIR, GENETICS_DIR}) {
            const std::string name = DirectoryTable::GetFolderName(directory);
            std::filesystem::create_directories(temp.Path() / name);
            theDirectoryTable().SetDirectory(directory, temp.Dir(name));
        }
        theErrorMessageHandler().SetDialog([this](const std::string& source, const std::string& text) {
            shown.push_back(source + ": " + text);
            return static_cast<int>(ErrorMessageHandler::Continue);
        });
        SetVariable("engine_creature_template_size_in_mb", 0);
    }
    void TearDown() override {
        // Registered creatures go through the agent manager, which also takes
        // them off its creature list; those a test made but never
        // registered are the test's to kill.
        theAgentManager().KillAllAgents();
        unbuilt.KillAll();
        theSharedGallery().CleanUp();
        theErrorMessageHandler().SetDialog(nullptr);
        WorldTest::TearDown();
    }

    std::filesystem::path Folder(int directory) const { return temp.Path() / DirectoryTable::GetFolderName(directory); }
    void WriteBody(const std::vector<int>& skip = {}) {
        cbf::WriteBody(Folder(IMAGES_DIR), Folder(BODY_DATA_DIR), Folder(OVERLAY_DATA_DIR), skip);
    }
    void WriteGenome(const GeneWriter& genes, const std::string& name = "g") {
        genes.WriteTo(Folder(GENETICS_DIR) / (name + ".gen"));
    }
    static void SetVariable(const std::string& name, int value) { TheWorld().GetGameVariable(name).SetInteger(value); }

    // An agent holding the genome file in slot 1.
    AgentHandle GeneHolder(const std::string& name = "g") {
        AgentHandle holder(new Agent);
        theAgentManager().RegisterAgent(holder);
        EXPECT_TRUE(holder.GetAgentPointer()->genomeStore.LoadEngineeredFile(1, name));
        return holder;
    }
    // A creature made from the genome file, its body still to be made.
    AgentHandle Unbuilt(int sex = 1, int variant = 1, const std::string& name = "g") {
        AgentHandle holder = GeneHolder(name);
        return unbuilt.Keep(
            theAgentManager().CreateCreature(4, holder, 1, static_cast<int8_t>(sex), static_cast<int8_t>(variant)));
    }
    // Build steps until the body is built; the number of steps, -1 when a
    // step failed.
    static int Build(Creature& creature) {
        for (int steps = 1; steps < 200; ++steps) {
            if (!creature.ExpressSkeletonGenes())
                return -1;
            if (creature.IsBodyBuilt())
                return steps;
        }
        return -1;
    }
    // A built, registered creature.
    Creature& Made(int sex = 1, int variant = 1, const std::string& name = "g") {
        creature = Unbuilt(sex, variant, name);
        EXPECT_TRUE(creature.IsCreature());
        Creature& made = creature.GetCreature();
        EXPECT_GT(Build(made), 0);
        theAgentManager().RegisterCreature(creature);
        return made;
    }
    std::string GalleryFile(const Creature& made) const {
        return (Folder(CREATURE_DATABASE_DIR) / (made.genomeStore.GetMoniker(0) + "0.creaturegallery")).string();
    }

    AgentHandle creature;
    // Creatures a test made but never registered are the test's to kill.
    UnregisteredAgents unbuilt;
    std::vector<std::string> shown;
};

// A body test whose scripts run from a gene holder with a walking creature's
// genome in slot 1.
class BodyCommandTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
        holder = GeneHolder();
    }
    machine_test::RunResult Run(const std::string& source, AgentHandle targ = AgentHandle()) {
        machine_test::ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << source << ": " << run.CompileError();
        if (!run.Compiled())
            return machine_test::RunResult();
        run.Start(holder);
        if (!targ.IsNull())
            run.machine.SetTarg(targ);
        return run.Update(-1);
    }

    AgentHandle holder;
};

}  // namespace creature_body_test
