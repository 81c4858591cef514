/*
 * Declares the plain holder of the settings dialog's widget pointers. The pointers are null until
 * setupUi() has run, which fills them and then calls retranslateUi() for the texts. The class has
 * no destructor: the widgets belong to the dialog's object tree, so the pointers must not be used
 * once the dialog is gone.
 */
#ifndef UI_SETTINGSDIALOG_H
#define UI_SETTINGSDIALOG_H

// Forward declarations are enough, as the class holds only pointers; code that uses the widgets
// includes the Qt headers itself.
class QCheckBox;
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// The settings dialog's widgets. Tools and scripts find them by object name,
// so the names are fixed.
class Ui_SettingsDialog
{
public:
    // The dialog's outermost layout, despite its number.
    QVBoxLayout *verticalLayout_3 = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *m_network = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QRadioButton *m_noProxySettings = nullptr;
    QRadioButton *m_systemProxySettings = nullptr;
    QRadioButton *m_manualProxySettings = nullptr;
    // Holds the proxy fields. It stays enabled itself; the fields inside are switched one by one.
    QWidget *m_rootWidget = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    QLabel *m_httpProxyLabel = nullptr;
    QLineEdit *m_httpProxy = nullptr;
    QLabel *m_httpProxyPortLabel = nullptr;
    QSpinBox *m_httpProxyPort = nullptr;
    // Starts empty and disabled, with gridLayout_2 as its grid.
    QWidget *m_httpAuthWidget = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QLabel *m_ftpProxyLabel = nullptr;
    QLineEdit *m_ftpProxy = nullptr;
    QLabel *m_ftpProxyPortLabel = nullptr;
    QSpinBox *m_ftpProxyPort = nullptr;
    // The FTP counterpart, with gridLayout as its grid.
    QWidget *m_ftpAuthWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    // Owned by its layout, as a spacer has no QObject parent.
    QSpacerItem *verticalSpacer = nullptr;
    QWidget *m_repositories = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *m_httpAuthLabel = nullptr;
    QTreeWidget *m_repositoriesView = nullptr;
    QCheckBox *m_useTmpRepositories = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *m_addRepository = nullptr;
    QPushButton *m_removeRepository = nullptr;
    QPushButton *m_testRepository = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_deselectAll = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *m_showPasswords = nullptr;
    QWidget *m_localCache = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QLabel *m_cacheDescriptionLabel = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *m_cachePathLabel = nullptr;
    QLineEdit *m_cachePathLineEdit = nullptr;
    QSpacerItem *verticalSpacer_2 = nullptr;
    QLabel *m_clearCacheProgressLabel = nullptr;
    QProgressBar *m_clearCacheProgressBar = nullptr;
    QSpacerItem *verticalSpacer_3 = nullptr;
    QPushButton *m_clearPushButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Has to run before any member is used.
    void setupUi(QDialog *dialog);
    // Needs the widgets of setupUi(); may be repeated.
    void retranslateUi(QDialog *dialog);
};

#endif // UI_SETTINGSDIALOG_H
