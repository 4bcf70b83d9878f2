// The application's side of the script core's host: the directories and
// progress indicator of the application, the loaded world's scriptorium and
// game variables (the world of the engine's host in place), the debugger's
// step wait of the main loop, and the boxes shown over a display made fit
// for them. It is put in place when the program starts, before anything
// can run a script.
#include "app/App.h"
#include "app/MainWindow.h"
#include "app/OmbrelianMain.h"
#include "app/RuntimeErrorDialog.h"
#include "common/Catalogue.h"
#include "common/ErrorMessageHandler.h"
#include "display/MainCamera.h"
#include "platform/MessageBox.h"
#include "skiv/ScriptHost.h"
#include "world/World.h"

namespace {

class AppScriptHost : public ScriptHost {
public:
    AppScriptHost() { SetSingleSteppedSlot(GetDebugTrackedAgent()); }

    std::string GetDirectory(int index) const override { return theApp().GetDirectory(index); }

    Scriptorium* GetScriptorium() override {
        World* world = theAppHost().GetWorld();
        return world ? &world->GetScriptorium() : nullptr;
    }

    SKIVVar* GetGameVariable(const std::string& name) override {
        World* world = theAppHost().GetWorld();
        return world ? &world->GetGameVariable(name) : nullptr;
    }

    void StartProgress(int indicator) override { theApp().StartProgressBar(indicator); }
    void SetProgressSteps(int steps) override { theApp().SetProgressBarSteps(steps); }
    void AdvanceProgress() override { theApp().UpdateProgressBar(); }
    void EndProgress() override { theApp().EndProgressBar(); }

    void WaitForDebugStep() override { ::WaitForDebugStep(); }

    // The system-modal Abort/Retry/Ignore box; headless it answers Abort,
    // so a runaway script ends with its run error.
    FrozenScriptAnswer AskAboutFrozenScript() override {
        platform::MessageBoxRequest request;
        request.caption = "SKIVMachine::UpdateVM";
        request.text = theCatalogue().Get("skiv_user_abort_frozen_script", 0);
        request.icon = platform::MessageBoxIcon::Warning;
        request.buttons = {{platform::DialogAnswer::Abort, "&Abort", true, false},
                           {platform::DialogAnswer::Retry, "&Retry", false, false},
                           {platform::DialogAnswer::Ignore, "&Ignore", false, true}};
        request.headlessAnswer = platform::DialogAnswer::Abort;
        theMainCamera().PrepareForMessageBox();
        const platform::DialogAnswer answer = ShowLoggedMessageBox(request);
        theMainCamera().EndMessageBox();
        if (answer == platform::DialogAnswer::Retry)
            return FrozenScriptAnswer::Retry;
        if (answer == platform::DialogAnswer::Ignore)
            return FrozenScriptAnswer::Ignore;
        return FrozenScriptAnswer::Abort;
    }

    RunErrorAnswer ShowRunErrorDialog(const std::string& report, bool offerAgent) override {
        RuntimeErrorDialog dialog;
        dialog.SetText(report);
        dialog.EnableCheckBox(offerAgent);
        const int button = dialog.Show(theMainWindow());
        return {button, dialog.IsCheckBoxChecked()};
    }
};

// Made once and never destroyed: agents' scripts may still stop while the
// program's statics are torn down.
[[maybe_unused]] const bool kScriptHostInPlace = [] {
    SetScriptHost(new AppScriptHost);
    return true;
}();

}  // namespace
