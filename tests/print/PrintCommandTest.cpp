#include "ScriptedDialogs.h"
#include "app/Calendar.h"
#include "app/MainMenus.h"
#include "app/Program.h"
#include "print/PrintSetup.h"
#include "store/CalendarFiles.h"
#include "store/FileList.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The File menu's "&Print" in the real program: the week strip from Monday,
// Print Setup shown with the printers of this computer; Cancel puts the
// strip back.
TEST(PrintCommand, FileMenuPrintOpensPrintSetupAndCancelRestoresTheWeek) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir folder;
    ASSERT_TRUE(EnsureDeliveredFiles(folder.path()).ok());
    const QString calendar = folder.filePath(QStringLiteral("DBases/My Calendar.mdb"));
    ASSERT_TRUE(CreateCalendarDatabase(calendar).ok());
    DBListChange first{FileListRows::Default, calendar, std::nullopt, std::nullopt};
    DBListChange recent{FileListRows::Recent1, calendar, std::nullopt, std::nullopt};
    DBListChange user{FileListRows::Recent2, std::nullopt, QStringLiteral("Pat"), std::nullopt};
    DBListChange view{FileListRows::Recent3, std::nullopt, QStringLiteral("7"), 1.0};
    const DBListChange changes[] = {first, recent, user, view};
    ASSERT_TRUE(WriteDBList(folder.filePath(QStringLiteral("FileList.mdb")), changes).ok());

    ScriptedDialogs dialogs;
    ProgramOptions options;
    options.ProgramFolder = folder.path();
    options.SingleInstance = false;
    options.EndProgram = [] {};
    options.Now = [] { return QDateTime(QDate(2024, 12, 11), QTime(10, 0)); };
    {
        Program program(options, dialogs);
        ASSERT_TRUE(program.Start());
        AppState& state = program.State();
        // The user looks at Wednesday to Sunday.
        program.MainWindow()->Button(QStringLiteral("Shift"))->trigger();
        ASSERT_EQ(state.View().WeekStartDay, 4);
        PrintSetup* setup = program.PrintSettings();
        ASSERT_NE(setup, nullptr);
        EXPECT_FALSE(setup->isVisible());
        // The printers of this computer, the current one first.
        EXPECT_EQ(setup->Combo1->itemText(0), state.Files.PrinterName);
        EXPECT_FALSE(state.Files.PrinterName.isEmpty());

        program.MainWindow()->mnuFile[FileItem::Print]->trigger();
        EXPECT_TRUE(setup->isVisible());
        // The view on show stays as it is while printing.
        EXPECT_EQ(state.View().WeekStartDay, 4);

        setup->Command3->click();
        EXPECT_FALSE(setup->isVisible());
        EXPECT_EQ(state.View().WeekStartDay, 4);
        dialogs.Verify();
    }
    QLocale::setDefault(QLocale::c());
}
