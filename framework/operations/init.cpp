#include "init.h"

#include "createdesktopentryoperation.h"
#include "createlocalrepositoryoperation.h"
#include "copydirectoryoperation.h"
#include "createlinkoperation.h"
#include "createshortcutoperation.h"
#include "extractarchiveoperation.h"
#include "fakestopprocessforupdateoperation.h"
#include "globalsettingsoperation.h"
#include "installiconsoperation.h"
#include "licenseoperation.h"
#include "linereplaceoperation.h"
#include "loggingutils.h"
#include "minimumprogressoperation.h"
#include "qtpatchoperation.h"
#include "settingsoperation.h"
#include "replaceoperation.h"
#include "simplemovefileoperation.h"
#include "updateoperationfactory.h"

// The resources of a static library are registered by name, outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(patch_file_lists);
}

namespace Tavlo {

namespace {

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LoggingHandler::instance().messageHandler(type, context, message);
}

} // namespace

void init()
{
    initResources();

    // One list, in registration order; a later line for a name replaces an earlier one.
    LumoUpdater::UpdateOperationFactory &factory = LumoUpdater::UpdateOperationFactory::instance();
    factory.registerProduct<CreateShortcutOperation>(QStringLiteral("CreateShortcut"));
    factory.registerProduct<CreateDesktopEntryOperation>(QStringLiteral("CreateDesktopEntry"));
    factory.registerProduct<CreateLocalRepositoryOperation>(QStringLiteral("CreateLocalRepository"));
    factory.registerProduct<ExtractArchiveOperation>(QStringLiteral("Extract"));
    factory.registerProduct<GlobalSettingsOperation>(QStringLiteral("GlobalConfig"));
    factory.registerProduct<InstallIconsOperation>(QStringLiteral("InstallIcons"));
    factory.registerProduct<FakeStopProcessForUpdateOperation>(QStringLiteral("FakeStopProcessForUpdate"));
    factory.registerProduct<CreateLinkOperation>(QStringLiteral("CreateLink"));
    factory.registerProduct<SimpleMoveFileOperation>(QStringLiteral("SimpleMoveFile"));
    factory.registerProduct<CopyDirectoryOperation>(QStringLiteral("CopyDirectory"));
    factory.registerProduct<ReplaceOperation>(QStringLiteral("Replace"));
    factory.registerProduct<LineReplaceOperation>(QStringLiteral("LineReplace"));
    factory.registerProduct<MinimumProgressOperation>(QStringLiteral("MinimumProgress"));
    factory.registerProduct<LicenseOperation>(QStringLiteral("License"));
    factory.registerProduct<SettingsOperation>(QStringLiteral("Settings"));
    factory.registerProduct<QtPatchOperation>(QStringLiteral("QtPatch"));

    qInstallMessageHandler(messageHandler);
}

} // namespace Tavlo
