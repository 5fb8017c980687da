#pragma once
// Closes the running program's main window when it goes out of scope, as a
// user does, saying No when the session asks to be saved: a test's checks
// inside the run end the run however they end.

#include "songsmith/app/ui/program.h"
#include "songsmith/testsupport/fake_ui_services.h"

class CProgramWindowCloser {
public:
    CProgramWindowCloser(CProgram& program, testsupport::CFakeUiServices& ui) : program_(program), ui_(ui) {}
    ~CProgramWindowCloser() {
        if (program_.trackList.IsDirty()) ui_.ExpectMessage("Ses_Dirty", IDNO);
        program_.mainWindow.Window()->close();
    }
    CProgramWindowCloser(const CProgramWindowCloser&) = delete;
    CProgramWindowCloser& operator=(const CProgramWindowCloser&) = delete;

private:
    CProgram& program_;
    testsupport::CFakeUiServices& ui_;
};
