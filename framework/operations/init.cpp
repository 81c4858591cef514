#include "init.h"

#include "copydirectoryoperation.h"
#include "createlinkoperation.h"
#include "extractarchiveoperation.h"
#include "fakestopprocessforupdateoperation.h"
#include "licenseoperation.h"
#include "linereplaceoperation.h"
#include "loggingutils.h"
#include "minimumprogressoperation.h"
#include "replaceoperation.h"
#include "simplemovefileoperation.h"
#include "updateoperationfactory.h"

namespace Tavlo {

namespace {

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LoggingHandler::instance().messageHandler(type, context, message);
}

} // namespace

void init()
{
    // One list, in registration order; a later line for a name replaces an earlier one.
    LumoUpdater::UpdateOperationFactory &factory = LumoUpdater::UpdateOperationFactory::instance();
    factory.registerProduct<ExtractArchiveOperation>(QStringLiteral("Extract"));
    factory.registerProduct<FakeStopProcessForUpdateOperation>(QStringLiteral("FakeStopProcessForUpdate"));
    factory.registerProduct<CreateLinkOperation>(QStringLiteral("CreateLink"));
    factory.registerProduct<SimpleMoveFileOperation>(QStringLiteral("SimpleMoveFile"));
    factory.registerProduct<CopyDirectoryOperation>(QStringLiteral("CopyDirectory"));
    factory.registerProduct<ReplaceOperation>(QStringLiteral("Replace"));
    factory.registerProduct<LineReplaceOperation>(QStringLiteral("LineReplace"));
    factory.registerProduct<MinimumProgressOperation>(QStringLiteral("MinimumProgress"));
    factory.registerProduct<LicenseOperation>(QStringLiteral("License"));

    qInstallMessageHandler(messageHandler);
}

} // namespace Tavlo
