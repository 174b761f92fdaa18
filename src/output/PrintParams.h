#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace kvl {

class Services;

// Print Parameters: the heading, the picture choice and the fields of a printed list or web
// page. The field boxes are made for the fields handed to setFields(); the chosen-field list
// keeps the ticked fields in the order they were ticked (unticking removes a field, so ticking
// it again puts it last). Print ("Make Web" for a web page) with no field chosen refuses with a
// message; otherwise it emits generate(), and whoever made the list closes the dialog. Cancel
// pressed while the list is being made (the maker lets the dialog take input now and then) asks
// for it to stop: see cancelRequested().
//
// The boxes are spaced 50 twips apart below the template's place and the dialog grows with
// them; only when it would no longer fit on the screen do the boxes scroll.
class PrintParams : public QDialog
{
    Q_OBJECT

public:
    // The web page the dialog serves: the root of its drive and its name.
    struct WebPage
    {
        QString rootDrive;
        QString name;
    };

    // heading: the heading the dialog opens with. webPage: given when the dialog serves a web page
    // rather than a printed list.
    PrintParams(Services &services, const QString &heading, std::optional<WebPage> webPage = std::nullopt,
                QWidget *parent = nullptr);

    // The heading as the user left it.
    QString heading() const;
    bool makesWebPage() const { return BlnMakeWeb; }
    const QString &rootDrive() const { return m_rootDrive; }
    const QString &webPageName() const { return m_webPageName; }
    // The line under the field boxes that says what is going on; empty clears it.
    void setProgress(const QString &text);

    // Makes one field box per name, in order, and fits the dialog to them.
    void setFields(const QStringList &names);

    void addtoList(const QString &field);
    void RemoveFromList(const QString &field);
    // Enables or disables every control of the dialog; while the list is being made Cancel stays
    // enabled, to stop it.
    void enableAll(bool enabled);
    // Cancel (or Escape) was pressed while the list was being made: whoever makes it stops.
    bool cancelRequested() const { return m_cancelRequested; }

    const QStringList &chosenFields() const { return m_chosen; }
    bool showPicture() const { return m_showPicture; }

    // Places in twips, in the dialog.
    static constexpr int templateTop = 1560;
    static constexpr int boxHeight = 375;
    static constexpr int boxGap = 50;
    static constexpr int bottomMargin = 500;

signals:
    // Print pressed with at least one field chosen.
    void generate();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // While the list is being made, asks for it to stop rather than closing the dialog.
    void reject() override;

private:
    QLabel *Label2;
    QLineEdit *TxtHeading;
    QLabel *Label3;
    QRadioButton *OptShow;
    QRadioButton *OptNotShow;
    QLabel *Label1;
    QList<QCheckBox *> ChkOptions; // [0] is the template, never shown
    QScrollArea *FieldArea;        // holds the field boxes
    QLabel *ProgressBar;
    QPushButton *CmdPrint;
    QPushButton *CmdCancel;

    void onPrint();

    Services &m_services;
    bool BlnMakeWeb;       // the dialog serves a web page
    QString m_rootDrive;   // root of the web page's drive
    QString m_webPageName; // the web page's name
    QStringList m_chosen;
    bool m_showPicture = true;
    bool m_busy = false;
    bool m_cancelRequested = false;
};

} // namespace kvl
