/*
 * Builds the settings dialog's widget tree by hand: a tab widget with network, repository and
 * cache pages above an OK and Cancel box. setupUi() creates and names the widgets, places them in
 * layouts, has retranslateUi() fill in the texts and makes the connections last. The proxy fields
 * start disabled and follow the manual-proxy button from then on. Pages and inner rows are created
 * without a parent and get one when they are added to their tab widget or layout.
 */
#include "ui_settingsdialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Creates a T under the given parent and names it. A layout created with a widget as parent
// becomes that widget's own layout at once. For no parent the caller passes a typed null, because
// a bare nullptr gives the compiler no Parent to deduce.
template<typename T, typename Parent>
T *named(Parent *parent, const char *name)
{
    T *object = new T(parent);
    object->setObjectName(QLatin1String(name));
    return object;
}

// An empty container whose grid keeps only the style's left margin.
QWidget *authWidget(QWidget *parent, const char *name, const char *layoutName, QGridLayout **layout)
{
    QWidget *widget = named<QWidget>(parent, name);
    // Whatever is later put into the container is enabled and disabled along with it.
    widget->setEnabled(false);
    *layout = named<QGridLayout>(widget, layoutName);
    (*layout)->setContentsMargins(-1, 0, 0, 0);
    return widget;
}

} // namespace

// Meant to be called once per dialog: a second call would create all widgets again and overwrite
// the pointers to the first set.
void Ui_SettingsDialog::setupUi(QDialog *dialog)
{
    // A name the caller has already given is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("SettingsDialog"));
    // Only the initial size; the user can still resize the dialog.
    dialog->resize(543, 443);
    verticalLayout_3 = named<QVBoxLayout>(dialog, "verticalLayout_3");
    tabWidget = named<QTabWidget>(dialog, "tabWidget");

    // The page has no owner until addTab() below moves it into the tab widget.
    m_network = named<QWidget>(static_cast<QWidget *>(nullptr), "m_network");
    verticalLayout_2 = named<QVBoxLayout>(m_network, "verticalLayout_2");
    // The three radio buttons share m_network as parent and so exclude each other. Choosing either
    // of the first two therefore switches the manual one off, which emits the toggled() signal
    // used at the end.
    m_noProxySettings = named<QRadioButton>(m_network, "m_noProxySettings");
    m_noProxySettings->setChecked(true);
    verticalLayout_2->addWidget(m_noProxySettings);
    m_systemProxySettings = named<QRadioButton>(m_network, "m_systemProxySettings");
    m_systemProxySettings->setEnabled(true);
    m_systemProxySettings->setChecked(false);
    verticalLayout_2->addWidget(m_systemProxySettings);
    m_manualProxySettings = named<QRadioButton>(m_network, "m_manualProxySettings");
    verticalLayout_2->addWidget(m_manualProxySettings);
    m_rootWidget = named<QWidget>(m_network, "m_rootWidget");
    // Row 0 holds the HTTP fields and row 1 their login container; rows 2 and 3 repeat this for
    // FTP.
    gridLayout_3 = named<QGridLayout>(m_rootWidget, "gridLayout_3");
    // Disables a widget and passes it on, so that it can be added in the same statement. The state
    // is needed from the start: the manual button begins unchecked, and toggled() reports only
    // changes.
    auto disabled = [](QWidget *widget) { widget->setEnabled(false); return widget; };
    m_httpProxyLabel = named<QLabel>(m_rootWidget, "m_httpProxyLabel");
    gridLayout_3->addWidget(disabled(m_httpProxyLabel), 0, 0, 1, 1);
    m_httpProxy = named<QLineEdit>(m_rootWidget, "m_httpProxy");
    gridLayout_3->addWidget(disabled(m_httpProxy), 0, 1, 1, 1);
    m_httpProxyPortLabel = named<QLabel>(m_rootWidget, "m_httpProxyPortLabel");
    gridLayout_3->addWidget(disabled(m_httpProxyPortLabel), 0, 2, 1, 1);
    m_httpProxyPort = named<QSpinBox>(m_rootWidget, "m_httpProxyPort");
    // A spin box stops at 99 by default, which would cut a port such as 8080 down to 99.
    m_httpProxyPort->setMaximum(65535);
    gridLayout_3->addWidget(disabled(m_httpProxyPort), 0, 3, 1, 1);
    // The container stays empty here; its grid is handed back through gridLayout_2 so that other
    // code can fill it.
    m_httpAuthWidget = authWidget(m_rootWidget, "m_httpAuthWidget", "gridLayout_2", &gridLayout_2);
    gridLayout_3->addWidget(m_httpAuthWidget, 1, 0, 1, 1);
    m_ftpProxyLabel = named<QLabel>(m_rootWidget, "m_ftpProxyLabel");
    gridLayout_3->addWidget(disabled(m_ftpProxyLabel), 2, 0, 1, 1);
    m_ftpProxy = named<QLineEdit>(m_rootWidget, "m_ftpProxy");
    gridLayout_3->addWidget(disabled(m_ftpProxy), 2, 1, 1, 1);
    m_ftpProxyPortLabel = named<QLabel>(m_rootWidget, "m_ftpProxyPortLabel");
    gridLayout_3->addWidget(disabled(m_ftpProxyPortLabel), 2, 2, 1, 1);
    m_ftpProxyPort = named<QSpinBox>(m_rootWidget, "m_ftpProxyPort");
    // Needed for the same reason as the HTTP port's limit.
    m_ftpProxyPort->setMaximum(65535);
    gridLayout_3->addWidget(disabled(m_ftpProxyPort), 2, 3, 1, 1);
    m_ftpAuthWidget = authWidget(m_rootWidget, "m_ftpAuthWidget", "gridLayout", &gridLayout);
    gridLayout_3->addWidget(m_ftpAuthWidget, 3, 0, 1, 1);
    // Spacers are layout items and not QObjects, so they have no name and do not go through
    // named(). The layout they are added to owns them.
    verticalSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    // Shares the last row with the FTP login container and takes up spare height, which keeps the
    // rows above together.
    gridLayout_3->addItem(verticalSpacer, 3, 2, 1, 1);
    verticalLayout_2->addWidget(m_rootWidget);
    // The empty title is filled in by retranslateUi().
    tabWidget->addTab(m_network, QString());

    m_repositories = named<QWidget>(static_cast<QWidget *>(nullptr), "m_repositories");
    verticalLayout = named<QVBoxLayout>(m_repositories, "verticalLayout");
    m_httpAuthLabel = named<QLabel>(m_repositories, "m_httpAuthLabel");
    verticalLayout->addWidget(m_httpAuthLabel);
    m_repositoriesView = named<QTreeWidget>(m_repositories, "m_repositoriesView");
    // The tree takes ownership of the header item. retranslateUi() does not set its text, so "1"
    // stays until other code replaces it.
    auto *header = new QTreeWidgetItem();
    header->setText(0, QStringLiteral("1"));
    m_repositoriesView->setHeaderItem(header);
    verticalLayout->addWidget(m_repositoriesView);
    m_useTmpRepositories = named<QCheckBox>(m_repositories, "m_useTmpRepositories");
    verticalLayout->addWidget(m_useTmpRepositories);
    // Created without a parent, since m_repositories already has verticalLayout as its layout.
    // addLayout() below makes it a child of that one. The buttons are children of the page from
    // the beginning.
    horizontalLayout = named<QHBoxLayout>(static_cast<QWidget *>(nullptr), "horizontalLayout");
    m_addRepository = named<QPushButton>(m_repositories, "m_addRepository");
    horizontalLayout->addWidget(m_addRepository);
    m_removeRepository = named<QPushButton>(m_repositories, "m_removeRepository");
    horizontalLayout->addWidget(m_removeRepository);
    m_testRepository = named<QPushButton>(m_repositories, "m_testRepository");
    horizontalLayout->addWidget(m_testRepository);
    m_selectAll = named<QPushButton>(m_repositories, "m_selectAll");
    horizontalLayout->addWidget(m_selectAll);
    m_deselectAll = named<QPushButton>(m_repositories, "m_deselectAll");
    horizontalLayout->addWidget(m_deselectAll);
    // Takes the spare width, pushing m_showPasswords to the right edge and the five other buttons
    // to the left.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    m_showPasswords = named<QPushButton>(m_repositories, "m_showPasswords");
    horizontalLayout->addWidget(m_showPasswords);
    verticalLayout->addLayout(horizontalLayout);
    tabWidget->addTab(m_repositories, QString());

    m_localCache = named<QWidget>(static_cast<QWidget *>(nullptr), "m_localCache");
    verticalLayout_5 = named<QVBoxLayout>(m_localCache, "verticalLayout_5");
    m_cacheDescriptionLabel = named<QLabel>(m_localCache, "m_cacheDescriptionLabel");
    m_cacheDescriptionLabel->setWordWrap(true);
    verticalLayout_5->addWidget(m_cacheDescriptionLabel);
    // Again a row without a parent, taken over by addLayout() once it is filled.
    horizontalLayout_2 = named<QHBoxLayout>(static_cast<QWidget *>(nullptr), "horizontalLayout_2");
    m_cachePathLabel = named<QLabel>(m_localCache, "m_cachePathLabel");
    horizontalLayout_2->addWidget(m_cachePathLabel);
    m_cachePathLineEdit = named<QLineEdit>(m_localCache, "m_cachePathLineEdit");
    horizontalLayout_2->addWidget(m_cachePathLineEdit);
    verticalLayout_5->addLayout(horizontalLayout_2);
    // Together with verticalSpacer_3, which has the same size and policy, this shares the spare
    // height, so the progress label and bar float between the path row and the clear button.
    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_5->addItem(verticalSpacer_2);
    m_clearCacheProgressLabel = named<QLabel>(m_localCache, "m_clearCacheProgressLabel");
    verticalLayout_5->addWidget(m_clearCacheProgressLabel);
    m_clearCacheProgressBar = named<QProgressBar>(m_localCache, "m_clearCacheProgressBar");
    m_clearCacheProgressBar->setEnabled(true);
    // With minimum and maximum both 0 the bar shows a busy animation instead of a share done. The
    // "%p%" text can appear only after another range is set.
    m_clearCacheProgressBar->setMaximum(0);
    m_clearCacheProgressBar->setValue(-1);
    m_clearCacheProgressBar->setFormat(QStringLiteral("%p%"));
    verticalLayout_5->addWidget(m_clearCacheProgressBar);
    verticalSpacer_3 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_5->addItem(verticalSpacer_3);
    m_clearPushButton = named<QPushButton>(m_localCache, "m_clearPushButton");
    // Without the Maximum policy the button would be free to stretch across the page.
    m_clearPushButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    verticalLayout_5->addWidget(m_clearPushButton);
    tabWidget->addTab(m_localCache, QString());
    // The dialog's outer layout takes the tabs first and the button box second, which puts the
    // buttons at the bottom.
    verticalLayout_3->addWidget(tabWidget);

    buttonBox = named<QDialogButtonBox>(dialog, "buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout_3->addWidget(buttonBox);

    // Reads nearly every widget pointer, so it has to wait until all three pages exist.
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The casts give the list one element type, without which the loop could not deduce it. The
    // last two are QWidget pointers already.
    for (QWidget *widget : { static_cast<QWidget *>(m_httpProxyLabel), static_cast<QWidget *>(m_httpProxy),
                             static_cast<QWidget *>(m_httpProxyPort), static_cast<QWidget *>(m_httpProxyPortLabel),
                             static_cast<QWidget *>(m_ftpProxyPortLabel), static_cast<QWidget *>(m_ftpProxyLabel),
                             static_cast<QWidget *>(m_ftpProxy), static_cast<QWidget *>(m_ftpProxyPort),
                             m_httpAuthWidget, m_ftpAuthWidget }) {
        // toggled(true) enables the widget and toggled(false) disables it. A proxy field added to
        // the page has to join this list, or it will not follow the button.
        QObject::connect(m_manualProxySettings, &QRadioButton::toggled, widget, &QWidget::setEnabled);
    }
    tabWidget->setCurrentIndex(0);
    // Goes last, because it finds the dialog's children by object name to connect slots called
    // on_name_signal. A child created after this call would be left out.
    QMetaObject::connectSlotsByName(dialog);
}

// Sets texts only and creates nothing, so it can be called again after a change of language.
void Ui_SettingsDialog::retranslateUi(QDialog *dialog)
{
    // The translation context; looking the texts up under another one would miss their
    // translations.
    const char *c = "SettingsDialog";
    dialog->setWindowTitle(QCoreApplication::translate(c, "Settings"));
    m_noProxySettings->setText(QCoreApplication::translate(c, "No proxy"));
    m_systemProxySettings->setText(QCoreApplication::translate(c, "System proxy settings"));
    m_manualProxySettings->setText(QCoreApplication::translate(c, "Manual proxy configuration"));
    m_httpProxyLabel->setText(QCoreApplication::translate(c, "HTTP proxy:"));
    m_httpProxyPortLabel->setText(QCoreApplication::translate(c, "Port:"));
    m_ftpProxyLabel->setText(QCoreApplication::translate(c, "FTP proxy:"));
    m_ftpProxyPortLabel->setText(QCoreApplication::translate(c, "Port:"));
    // The index is looked up from the page, so the titles stay right if tabs are reordered or
    // inserted.
    tabWidget->setTabText(tabWidget->indexOf(m_network), QCoreApplication::translate(c, "Network"));
    m_httpAuthLabel->setText(QCoreApplication::translate(c, "Add Username and Password for authentication if needed."));
    m_useTmpRepositories->setText(QCoreApplication::translate(c, "Use temporary repositories only"));
    m_addRepository->setText(QCoreApplication::translate(c, "Add"));
    m_removeRepository->setText(QCoreApplication::translate(c, "Remove"));
    m_testRepository->setText(QCoreApplication::translate(c, "Test"));
    m_selectAll->setText(QCoreApplication::translate(c, "Select All"));
    m_deselectAll->setText(QCoreApplication::translate(c, "Deselect All"));
    m_showPasswords->setText(QCoreApplication::translate(c, "Show Passwords"));
    tabWidget->setTabText(tabWidget->indexOf(m_repositories), QCoreApplication::translate(c, "Repositories"));
    m_cacheDescriptionLabel->setText(QCoreApplication::translate(c, "The meta information from remote repositories is cached to disk to improve loading times. You may select another directory to store the cache or clear the contents of the current cache."));
    m_cachePathLabel->setText(QCoreApplication::translate(c, "Path for cache:"));
    m_clearCacheProgressLabel->setText(QCoreApplication::translate(c, "Clearing cache..."));
#if QT_CONFIG(tooltip)
    // Compiled only where Qt is built with tooltips, as setToolTip() does not exist otherwise.
    m_clearPushButton->setToolTip(QCoreApplication::translate(c, "Deletes the contents of the cache directory"));
#endif
    m_clearPushButton->setText(QCoreApplication::translate(c, "Clear cache"));
    tabWidget->setTabText(tabWidget->indexOf(m_localCache), QCoreApplication::translate(c, "Local cache"));
}
