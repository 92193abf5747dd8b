#pragma once
// The options window's commands, sent to the real window as its widgets
// send them, on the factory robot in the staged base directory: every box,
// question and input box answered and recorded by the application's
// services, the robot session and the lesson manager as recording
// stand-ins. Base folders of their own (below the staged base directory)
// hold the lists, joint files and sample motions a test needs. Each file of
// these tests (options_*_window_test.cpp) derives its suite from
// OptionsFixture.
#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiLangKeys.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiWorld.h"

#include "support/app/kgiAnsweringServices.h"
#include "support/app/kgiAppStandIns.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kgiTestOptions {

namespace fs = std::filesystem;

inline std::string str(const FX::FXString& s) { return s.text(); }

inline std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The history's place: the entries an undo and a redo would step over.
struct HistoryMark {
    const kutUndoEntry* last;
    const kutUndoEntry* current;
    bool operator==(const HistoryMark& o) const { return last == o.last && current == o.current; }
};
inline HistoryMark mark(kgiCharacter& c) { return {c.getKeyUndo().getLast(), c.getKeyUndo().getCurrent()}; }

class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KGI_REQUIRE_TEST_APP();
        app = kgiTestApp();
        settings = app->getSettings();
        kgiRobotJointTable::instance();
        services.reset(new kgiAnsweringServices(*app));
        kgiCharacterServices::install(services.get());
        kgiAppMakers makers = fakes.makers();
        makers.optionsDialog = &kgiOptionsDialog::make;
        app->setMakers(makers);
        app->setMainWindow(&fakes.mainWindow);
        app->setLessonManager(&fakes.lesson);
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        robot = kgiWorld::instance()->getCurrentCharacter();
    }

    void TearDown() override
    {
        if (app == nullptr)
            return;
        kgiWorld* world = kgiWorld::instance();
        world->setPlaying(false);
        world->setStartFrame(0.0f);
        world->setEndFrame(0.0f);
        world->setCurrentTime(0.0f);
        app->deleteOptionsDialog();
        if (app->isRobotCom())
            app->setRobotCommunication(false);
        app->deleteRobotSession();
        app->setLessonManager(nullptr);
        app->setMainWindow(nullptr);
        app->setMakers(kgiAppMakers());
        app->getSettings() = settings;
        kgiCharacterServices::install(nullptr);
        kgiTestRemoveCharacters();
    }

    // Shown through the application, as the Option command does.
    kgiOptionsDialog* open()
    {
        app->showOptionsDialog(true);
        d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        return d;
    }
    // A base folder for the model id `id` below the staged base directory,
    // with the files given, and the application's folders pointed at it.
    fs::path baseFolder(const std::string& id, const std::vector<std::pair<std::string, std::string>>& files)
    {
        const fs::path dir = fs::path(kgiTestBaseDir()) / (id + "base");
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& f : files) {
            fs::create_directories((dir / f.first).parent_path());
            std::ofstream(dir / f.first, std::ios::binary) << f.second;
        }
        app->setModelFolders(id);
        return dir;
    }
    const kgiOptionsDialog::Widgets& w() const { return d->widgets(); }
    long send(int id, FX::FXObject* sender = nullptr) { return d->handle(sender, FXSEL(FX::SEL_COMMAND, id), nullptr); }
    // A click on a check as the toolkit makes it: the check turns, then the
    // command goes to the window.
    long click(FX::FXMenuCheck* check, int id)
    {
        check->setCheck(!check->getCheck());
        return d->handle(check, FXSEL(FX::SEL_COMMAND, id), reinterpret_cast<void*>(FX::FXuval(check->getCheck())));
    }
    void select(FX::FXList* list, int i)
    {
        list->setCurrentItem(i);
        list->selectItem(i);
    }
    void communicationOn()
    {
        app->setRobotCommunication(true);
        ASSERT_TRUE(app->isRobotCom());
        ASSERT_TRUE(w().robotCom->getCheck());
    }
    void keyAt(int frame)
    {
        kgiWorld::instance()->setCurrentTime(static_cast<float>(frame));
        ASSERT_TRUE(robot->addKey(frame));
    }
    std::string text(const char* key) const { return services->text(key); }
    std::string warning140() const { return "Warning - 140|" + text(kgiLangKey::ROBOT_COM_No_Check); }

    kgiAppStandIns fakes;
    kgiApp* app = nullptr;
    kgiSettings settings;
    kgiCharacter* robot = nullptr;
    kgiOptionsDialog* d = nullptr;
    std::unique_ptr<kgiAnsweringServices> services;
};

} // namespace kgiTestOptions
