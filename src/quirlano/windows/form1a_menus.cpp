// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus, and the help and programs they lead to.
#include "form1a.h"

#include "app/contact.h"
#include "app/menu_item.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>

namespace quirlano {

// The quick-help text, shown whole by QuickHelp in an information message: how to draw a letter
// (the Lettera button or Alt+L) and how the child lock is turned on and off.
const QString kQuickHelp = QStringLiteral(
    "Quirlano con maestro multimediale\n"
    "Questo programma consente ai bambini più piccini "
    "(dai 2 ai 5 anni) di conoscere le lettere dell'alfabeto, maiuscole e minuscole, in "
    "stampatello e in corsivo, di sentirne il nome e di imparare a trovarle sulla tastiera del "
    "computer, con l'aiuto della grafica "
    "e del suono. Per estrarre una lettera cliccare sul bottone <Lettera> oppure premere Alt + "
    "L, una volta fatto ciò occorre battere con la tastiera la "
    "lettera visualizzata corrispondente.\n"
    "Per un bambino piccolo, Opzioni > Blocca per il bambino (Ctrl + B) tiene il gioco a tutto "
    "schermo e la tastiera solo per il gioco. Per sbloccare: tenere premuti insieme i due tasti "
    "Ctrl, quello a sinistra e quello a destra, per 3 secondi senza altri tasti, poi rispondere "
    "alla domanda.");

namespace {

// Where the Italian system voice comes from on this system.
const QUrl kVoicePage(QStringLiteral("https://packages.debian.org/bookworm/espeak-ng-data"));

} // namespace

// Builds the three menus, File, Opzioni and ?, item by item through app::AddMenuItem, each with an
// object name, a label, a shortcut (or none, `{}`) and a lambda that captures this. SyncCheckMarks
// comes last because it dereferences MenuESSE and menuxy, which exist only once their items are
// made.
void Form1a::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("Filemenu"));
    app::AddMenuItem(file, "Menudiz", QStringLiteral("&Gestione dizionario parole ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
                         // The dictionary opener is checked before each call, so while it is unset
                         // the item does nothing.
                         if (openDictionary_)
                             openDictionary_();
                     });
    file->addSeparator();
    app::AddMenuItem(file, "MenuComponi", QStringLiteral("&Componi Parole"),
                     QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PlayWords(); });
    app::AddMenuItem(file, "MenuProgressi", QStringLiteral("&Progressi ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_R), [this] { ShowProgress(); });
    file->addSeparator();
    // No shortcut; the page goes through Open, like every other address in these menus.
    app::AddMenuItem(file, "menuvoc", QStringLiteral("&Scarica librerie voce da Microsoft ..."), {},
                     [this] { Open(kVoicePage); });
    file->addSeparator();
    app::AddMenuItem(file, "FileEsci", QStringLiteral("&Esci"), QKeySequence(Qt::CTRL | Qt::Key_F4),
                     [this] { EndNow(); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Opzioni"));
    options->setObjectName(QStringLiteral("Menuopzioni"));
    // Both voice settings items start a separate program; when the desktop cannot start it,
    // StartProgram shows the matching failure text.
    app::AddMenuItem(options, "Menuopz",
                     QStringLiteral("Settaggi voce 'Parlatore Ulvario' (Microsoft)"),
                     QKeySequence(Qt::Key_F3),
                     [this] { StartProgram(QStringLiteral("Parla_Ulvario.exe"), kNoUlvario); });
    app::AddMenuItem(options, "menubopa", QStringLiteral("Settaggi voce 'Parlatore Dudarivaro'"),
                     QKeySequence(Qt::CTRL | Qt::Key_F3),
                     [this] { StartProgram(QStringLiteral("vOCIMBOX.exe"), kNoVocimbox); });
    // Each toggle's lambda reads the action's own check mark when it runs and stores it, so the
    // menu and data_ agree after each click.
    MenuMic = app::AddMenuItem(options, "MenuMic", QStringLiteral("Usa parlatore &Microsoft"),
                               QKeySequence(Qt::CTRL | Qt::Key_M),
                               [this] { data_.systemVoice = MenuMic->isChecked(); });
    // The lambda above reads MenuMic, which is assigned before any click can reach it.
    MenuMic->setCheckable(true);
    // This mark is set here once; SyncCheckMarks sets only the other two toggles.
    MenuMic->setChecked(data_.systemVoice);
    MenuESSE = app::AddMenuItem(options, "MenuESSE",
                                QStringLiteral("&Usa dizione ESSE, ERRE ...  (come gli adulti)"),
                                QKeySequence(Qt::CTRL | Qt::Key_L),
                                [this] { data_.settings.adultNames = MenuESSE->isChecked(); });
    MenuESSE->setCheckable(true);
    menuxy =
        app::AddMenuItem(options, "menuxy", QStringLiteral("Usa anche le lettere inglesi JKXYW"),
                         QKeySequence(Qt::CTRL | Qt::Key_J),
                         [this] { data_.settings.englishLetters = menuxy->isChecked(); });
    menuxy->setCheckable(true);
    AddChildChoice(options);
    AddChildLock(options);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    help->setObjectName(QStringLiteral("FileAiutoMenu"));
    app::AddMenuItem(help, "MenuHLP", QStringLiteral("&Aiuto ..."), QKeySequence(Qt::Key_F1),
                     [this] { OpenHelpPage(); });
    app::AddMenuItem(help, "FileAiuto", QStringLiteral("Aiuto &veloce ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { QuickHelp(); });
    // The address is looked up once, while the menu is built, and the lambda keeps a copy. Without
    // one the item is disabled, and the lambda's own check keeps it from opening anything.
    const auto mail = app::MailToAuthor(QStringLiteral("Quirlano"));
    app::AddMenuItem(help, "MenuMail", QStringLiteral("&Scrivi all'autore ..."), {}, [this, mail] {
        if (mail)
            Open(*mail);
    })->setEnabled(mail.has_value());
    app::AddMenuItem(help, "MenuPHP", QStringLiteral("&Visita 'Tessuma Home Page' ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_F9),
                     [this] { app::OpenHomePage(m_.desktop, m_.dialogs, m_.folder); });
    help->addSeparator();
    app::AddMenuItem(help, "FileInfo", QStringLiteral("&Informazioni su Quirlano ..."),
                     QKeySequence(Qt::Key_F4), [this] { ShowInfo(); });
    // Gives the ESSE and JKXYW toggles the marks of the settings already in data_.
    SyncCheckMarks();
}

// Call again whenever data_.settings changes outside the menu, or the two marks will show the old
// values.
void Form1a::SyncCheckMarks() {
    MenuESSE->setChecked(data_.settings.adultNames);
    menuxy->setChecked(data_.settings.englishLetters);
}

// Does nothing on success; when the program cannot be started, the failure text is shown with a
// question icon.
void Form1a::StartProgram(const QString& name, const QString& failure) {
    if (!m_.desktop.startProgram(name))
        m_.dialogs.messageWithIcon(failure, platform::MessageIcon::Question);
}

void Form1a::Open(const QUrl& url) {
    app::OpenAddress(m_.desktop, m_.dialogs, url);
}

// The help page is looked for in m_.folder; without it, a message says so instead of opening
// anything.
void Form1a::OpenHelpPage() {
    if (const auto page = app::HelpPage(m_.folder))
        Open(*page);
    else
        m_.dialogs.message(app::MissingHelpPageMessage());
}

// The message blocks until it is closed. Focus then goes back to the typing box unless the window
// is closing.
void Form1a::QuickHelp() {
    m_.dialogs.messageWithIcon(kQuickHelp, platform::MessageIcon::Information);
    // From the "Aiuto" button, which took the focus: the child types on.
    if (!closing_)
        Text1->setFocus();
}

// Makes the dialog at most once while it lives; a second call shows, raises and activates the same
// one. Nothing happens without a factory, or when the factory gives null. WA_DeleteOnClose lets
// closing destroy it.
void Form1a::ShowInfo() {
    if (!info_ && makeInfo_) {
        info_ = makeInfo_();
        if (info_)
            info_->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!info_)
        return;
    info_->show();
    info_->raise();
    info_->activateWindow();
}

} // namespace quirlano
