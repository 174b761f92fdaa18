/*
 * Reads the codes on a picture just set for an entry and offers them in a dialog, one picture at a
 * time. offer() queues pictures in m_waiting, and m_busy tells whether one is being read.
 * readNext() runs the reader program when it is executable, and otherwise the single-thread pool.
 * Both ways end in read() on this object's thread, which frees the queue for the next picture,
 * emits pictureRead and, when codes were found, opens PictureCodesDialog with who holds each code.
 * Accepting the dialog calls give(), which hands the ticked codes to CodeIndex and reports all
 * outcomes in one message.
 */
#include "PictureCodeOffer.h"

#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "scan/CodeStore.h"
#include "store/Database.h"
#include "store/ItemCode.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kvl {

namespace {

const QString offerTitle = QStringLiteral("Codes on the picture");

} // namespace

PictureCodesDialog::PictureCodesDialog(const QString &particulars, const QList<Row> &rows, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PictureCodesDialog"));
    setWindowTitle(offerTitle);
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(
        QStringLiteral("The picture of \"%1\" shows these codes. The ticked codes are given to the entry.").arg(particulars),
        this);
    intro->setObjectName(QStringLiteral("LblCodes"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LstCodes"));
    m_list->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("Kind"), QStringLiteral("Note")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    for (const Row &row : rows) {
        // Column 2 holds the note; its tool tip shows the whole note when the column is cut at the
        // dialog's edge.
        auto *item = new QTreeWidgetItem(m_list, {row.code.text, row.code.kind, row.note});
        item->setToolTip(2, row.note);
        if (row.free) {
            // Only free rows are user-checkable, and they start ticked; ticked() relies on this
            // flag to skip held rows.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
        } else {
            // Held by an entry already: shown for what it is, not to be ticked.
            item->setFlags(Qt::NoItemFlags);
        }
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("CmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    ok->setDefault(true);
    ok->setFocus(Qt::OtherFocusReason);

    // Wide enough for the whole of every note, as far as the screen allows; tall enough for every code.
    const QFontMetrics metrics = m_list->fontMetrics();
    // Each column takes its widest text, header included, plus 16, and 24 is added for the tick
    // box. For column widths of 100, 60 and 200 that gives 24 + 116 + 76 + 216 = 432, which the
    // clamp below raises to 460.
    int width = 24; // the tick
    for (int column = 0; column < m_list->columnCount(); ++column) {
        int widest = metrics.horizontalAdvance(m_list->headerItem()->text(column));
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(m_list->topLevelItem(i)->text(column)));
        width += widest + 16;
    }
    // The height allows 150 for the label and buttons and one row for each code plus the header.
    // With rows 20 high and 3 codes that is 150 + 20 × 4 = 230, capped at 9/10 of the screen.
    const int rowHeight = metrics.height() + 6;
    // A dialog without a parent, or whose parent has no screen, is sized as if for a 1280 × 800
    // screen.
    const QRect screen = parent && parent->screen() ? parent->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(std::clamp(width + 2 * m_list->frameWidth() + 40, 460, screen.width() * 9 / 10),
           std::min(150 + rowHeight * int(rows.size() + 1), screen.height() * 9 / 10));
}

QStringList PictureCodesDialog::ticked() const
{
    QStringList codes;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        // Rows of held codes carry no flags, so they are never returned even if their check state
        // were set.
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) == Qt::Checked)
            codes << item->text(0);
    }
    return codes;
}

PictureCodeOffer::PictureCodeOffer(AppContext &context, CodeIndex &index, QWidget *mainWindow)
    : QObject(mainWindow), m_ctx(context), m_index(index), m_main(mainWindow),
      m_program(QCoreApplication::applicationDirPath() + QStringLiteral("/kvl-piccodes"))
{
    // A single thread means at most one in-process read runs at a time, which matches the
    // one-at-a-time queue.
    m_pool.setMaxThreadCount(1);
}

PictureCodeOffer::~PictureCodeOffer()
{
    // clear() drops reads that have not started, and waitForDone() waits for a running one, so no
    // worker outlives this object.
    m_pool.clear();
    m_pool.waitForDone();
}

void PictureCodeOffer::offer(const EntryPicture &picture)
{
    m_waiting.append(picture);
    // While a picture is being read, a new one only waits; read() starts the next one.
    if (!m_busy)
        readNext();
}

void PictureCodeOffer::readNext()
{
    if (m_waiting.isEmpty())
        return;
    // m_busy stays true until read() runs for this picture, whichever way it is read.
    m_busy = true;
    const EntryPicture picture = m_waiting.takeFirst();
    // The reader program is checked before every picture, so one that is missing or not executable
    // falls back to the worker thread.
    if (QFileInfo(m_program).isExecutable())
        readApart(picture);
    else
        readHere(picture);
}

void PictureCodeOffer::readApart(const EntryPicture &picture)
{
    // The timer is a child of the process, so it goes when the process is deleted. On a timeout
    // the process is killed, finished reports a crash, and the picture counts as having no codes.
    auto *reader = new QProcess(this);
    auto *limit = new QTimer(reader);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reader, &QProcess::kill);
    connect(reader, &QProcess::finished, this, [this, reader, picture](int exitCode, QProcess::ExitStatus status) {
        // The process is deleted later rather than at once, because it is still emitting this
        // signal.
        reader->deleteLater();
        QList<PictureCode> codes;
        // On any failure, read() still gets an empty list, so the queue moves on and the picture
        // is passed over after a warning.
        if (status != QProcess::NormalExit || exitCode != 0) {
            qWarning("The codes on the picture %s could not be read: %s", qPrintable(picture.pictureFile),
                     status != QProcess::NormalExit ? "the reader ended unexpectedly"
                                                    : reader->readAllStandardError().trimmed().constData());
        } else {
            // Each line is the kind, a tab and the text, for example "EAN-13", a tab, then the
            // digits. The text is taken as everything after the first tab. The empty piece after
            // the last line feed has no kind and is skipped, and every text goes through checkCode
            // again.
            for (const QString &line : QString::fromUtf8(reader->readAllStandardOutput()).split(QLatin1Char('\n'))) {
                const QString kind = line.section(QLatin1Char('\t'), 0, 0);
                const CodeCheck check = checkCode(line.section(QLatin1Char('\t'), 1));
                if (!kind.isEmpty() && check.ok())
                    codes.append({check.code->text, kind});
            }
        }
        read(picture, codes);
    });
    connect(reader, &QProcess::errorOccurred, this, [this, reader, picture](QProcess::ProcessError error) {
        // Only a failed start is handled here, because no finished signal follows it; the picture
        // is then read on the worker thread instead.
        if (error != QProcess::FailedToStart)
            return; // finished follows
        reader->deleteLater();
        readHere(picture);
    });
    // Standard output carries only the code lines, and standard error is kept apart for the
    // warning text.
    reader->setProcessChannelMode(QProcess::SeparateChannels);
    reader->start(m_program, {picture.pictureFile}, QIODevice::ReadOnly);
    limit->start(m_timeLimitMs);
}

void PictureCodeOffer::readHere(const EntryPicture &picture)
{
    m_pool.start([this, picture] {
        QList<PictureCode> codes;
        // The picture is decoded on the worker thread too, not only scanned for codes.
        const QImage image = readPicture(picture.pictureFile);
        if (!image.isNull())
            codes = picturedCodes(image);
        // Back on the window's thread; dropped when the offer is gone first.
        QMetaObject::invokeMethod(this, [this, picture, codes] { read(picture, codes); }, Qt::QueuedConnection);
    });
}

void PictureCodeOffer::read(const EntryPicture &picture, const QList<PictureCode> &found)
{
    m_busy = false;
    // The next picture is read while this one's offer stands open.
    QTimer::singleShot(0, this, &PictureCodeOffer::readNext);
    QStringList texts;
    for (const PictureCode &code : found)
        texts << code.text;
    // A picture without codes opens no dialog; only the signal tells that its read has ended.
    if (found.isEmpty()) {
        emit pictureRead(texts);
        return;
    }

    QString particulars;
    QList<PictureCodesDialog::Row> rows;
    try {
        // particularsOf is given the category file's path relative to the data folder, while
        // takenFor below gets the full path.
        const QString relative = QDir(m_ctx.paths().dataFolder()).relativeFilePath(picture.categoryFile);
        particulars = m_index.particularsOf({relative, picture.table, picture.rowid});
        for (const PictureCode &code : found) {
            const QString taken = m_index.takenFor(picture.categoryFile, picture.table, picture.rowid, code.text);
            // A code is free when takenFor names no holder, and that name becomes the row's note.
            rows.append({code, taken, taken.isEmpty()});
        }
    } catch (const KvlError &e) {
        // When the holders cannot be looked up, no dialog is shown, but pictureRead is still
        // emitted so listeners learn the read has ended.
        m_ctx.services().message(e.description(), offerTitle, MsgIcon::Exclamation);
        emit pictureRead(texts);
        return;
    }

    // m_main is a QPointer, so the dialog has no parent if the main window is gone. The dialog
    // deletes itself when it closes.
    auto *dialog = new PictureCodesDialog(particulars, rows, m_main);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, picture, particulars] {
        give(picture, particulars, dialog->ticked());
    });
    // open() returns at once, so pictureRead is emitted before the user has answered the dialog.
    dialog->open();
    emit pictureRead(texts);
}

void PictureCodeOffer::give(const EntryPicture &picture, const QString &particulars, const QStringList &codes)
{
    // Accepting with nothing ticked gives nothing and shows no message.
    if (codes.isEmpty())
        return;
    QStringList given;
    QStringList refused;
    try {
        // One connection to the category database serves all the codes. A KvlError, for example
        // from opening it, ends the loop, and its text joins the refusals.
        Database db(picture.categoryFile);
        for (const QString &code : codes) {
            const QString problem = m_index.give(db, picture.categoryFile, picture.table, picture.rowid, code);
            if (problem.isEmpty())
                given << code;
            else
                refused << problem;
        }
    } catch (const KvlError &e) {
        refused << e.description();
    }
    QStringList lines;
    if (!given.isEmpty())
        lines << QStringLiteral("\"%1\" now holds %2.").arg(particulars, given.join(QStringLiteral(", ")));
    lines << refused;
    // The message has one line naming all the codes given, then one line for each refusal. For
    // example, if A is given and B refused, there are two lines and the exclamation icon; if both
    // are given, there is one line and the information icon.
    m_ctx.services().message(lines.join(QLatin1Char('\n')), offerTitle,
                             refused.isEmpty() ? MsgIcon::Information : MsgIcon::Exclamation);
}

} // namespace kvl
