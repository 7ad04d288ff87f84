#pragma once
// The job-name sheet: the user chooses whether the job name is made automatically
// ("Auto") or typed in ("Input"), and types it. It opens as a sheet on the option
// window; OK reports to the caller with the controller, Cancel puts back the mode
// and text the sheet opened with and reports nothing. The text shows plain in the
// field and travels escaped (escapedJobName) with the field's escape rule.
// The view (ui/JobNameWindow) shows the state and forwards the user's actions.

#include "Common/StringEscapeConverter.h"
#include "Common/LazyWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class JobNameWinController : public QObject
{
    Q_OBJECT
public:
    /// The caller's "did end" selector, performed on OK with the controller.
    using DidEnd = std::function<void(JobNameWinController &controller)>;

    /// The radio rows' tags and represented objects.
    enum Tag : int { NoTag = -1, AutoTag = 0, InputTag = 1 };
    static const QString kAuto;  ///< "Auto"
    static const QString kInput; ///< "Input"
    /// The longest job name, in characters.
    static constexpr int kMaxJobNameLength = 255;
    /// The sheet's return codes.
    enum ReturnCode : int { CancelReturn = 0, OKReturn = 1 };

    /// What the view shows; read it after each changed().
    struct WindowState
    {
        bool sheetVisible = false;
        QString title;
        QString caption; ///< "Job name:"
        QString okTitle, cancelTitle, autoTitle, inputTitle;
        QString placeholderFormat; ///< the field's limit text, "%d" for the maximum
        int selectedTag = NoTag;
        QString jobName; ///< the field's text as shown (plain)
        bool jobNameEnabled = false;
    };

    static JobNameWinController &sharedInstance();

    explicit JobNameWinController(QObject *parent = nullptr);
    ~JobNameWinController() override;

    void setWindowFactory(lobpress::WindowFactory factory) { m_window.setFactory(std::move(factory)); }
    bool isWindowLoaded() const { return m_window.isLoaded(); }
    void loadWindow();
    QObject *window() const { return m_window.view(); }
    /// The field's escape rule; the view hands over its formatter's on loading.
    void setEscapeConverter(const StringEscapeConverter &converter) { m_escape = converter; }

    /// Opens the sheet on the parent's window. `parent` is the caller (not owned);
    /// OK calls `didEnd` unless the parent has been destroyed since.
    void showSheet(QObject *parent, DidEnd didEnd);
    QObject *sheetParent() const { return m_parent; }

    /// The job name as shown; "" before the window is loaded.
    QString jobName() const;
    /// The job name in the escaped form that travels with a job; "" before loading.
    QString escapedJobName() const;
    /// "Auto" or "Input"; "Auto" when the window is not loaded or nothing is selected.
    QString specificJobName() const;
    /// Puts saved values back: the mode selects its radio row, the name (escaped
    /// form) becomes the field's value. nullopt leaves that part as it is.
    void restoreValues(const std::optional<QString> &mode, const std::optional<QString> &jobName);

    // The sheet's actions.
    void sheetOk();
    void sheetCancel();
    /// The radio row with the tag was chosen.
    void selectRatio(int tag);
    /// The user edited the field (the plain text it shows now).
    void setJobNameText(const QString &text);

    const WindowState &windowState() const { return m_state; }

signals:
    void changed();

private:
    void windowDidLoad();
    void _sheetDidEnd(int returnCode);
    /// Enables the caption and field for "Input", disables them for "Auto".
    void updateFieldEnabling();

    StringEscapeConverter m_escape;
    WindowState m_state;
    std::optional<QString> jobNameBackup;
    int tagBackup = NoTag;
    DidEnd _didEndSelector;
    QPointer<QObject> m_parent;
    bool m_hadParent = false;
    // Last, so that the view goes first and never sees the rest half destroyed.
    lobpress::LazyWindow m_window{*this};
};
