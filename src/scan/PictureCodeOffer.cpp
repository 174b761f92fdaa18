#include "PictureCodeOffer.h"

#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "scan/CodeStore.h"
#include "store/Database.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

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
        auto *item = new QTreeWidgetItem(m_list, {row.code.text, row.code.kind, row.note});
        if (row.free) {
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
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("CmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 120 + 24 * int(rows.size()));
}

QStringList PictureCodesDialog::ticked() const
{
    QStringList codes;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) == Qt::Checked)
            codes << item->text(0);
    }
    return codes;
}

PictureCodeOffer::PictureCodeOffer(AppContext &context, CodeIndex &index, QWidget *mainWindow)
    : QObject(mainWindow), m_ctx(context), m_index(index), m_main(mainWindow)
{
    m_pool.setMaxThreadCount(1);
}

PictureCodeOffer::~PictureCodeOffer()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void PictureCodeOffer::offer(const EntryPicture &picture)
{
    ++m_reading;
    m_pool.start([this, picture] {
        QList<PictureCode> codes;
        const QImage image = readPicture(picture.pictureFile);
        if (!image.isNull())
            codes = picturedCodes(image);
        // Back on the window's thread; dropped when the offer is gone first.
        QMetaObject::invokeMethod(this, [this, picture, codes] { read(picture, codes); }, Qt::QueuedConnection);
    });
}

void PictureCodeOffer::read(const EntryPicture &picture, const QList<PictureCode> &found)
{
    --m_reading;
    QStringList texts;
    for (const PictureCode &code : found)
        texts << code.text;
    if (found.isEmpty()) {
        emit pictureRead(texts);
        return;
    }

    QString particulars;
    QList<PictureCodesDialog::Row> rows;
    try {
        const QString relative = QDir(m_ctx.paths().dataFolder()).relativeFilePath(picture.categoryFile);
        particulars = m_index.particularsOf({relative, picture.table, picture.rowid});
        for (const PictureCode &code : found) {
            const QString taken = m_index.takenFor(picture.categoryFile, picture.table, picture.rowid, code.text);
            rows.append({code, taken, taken.isEmpty()});
        }
    } catch (const KvlError &e) {
        m_ctx.services().message(e.description(), offerTitle, MsgIcon::Exclamation);
        emit pictureRead(texts);
        return;
    }

    auto *dialog = new PictureCodesDialog(particulars, rows, m_main);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, picture, particulars] {
        give(picture, particulars, dialog->ticked());
    });
    dialog->open();
    emit pictureRead(texts);
}

void PictureCodeOffer::give(const EntryPicture &picture, const QString &particulars, const QStringList &codes)
{
    if (codes.isEmpty())
        return;
    QStringList given;
    QStringList refused;
    try {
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
    m_ctx.services().message(lines.join(QLatin1Char('\n')), offerTitle,
                             refused.isEmpty() ? MsgIcon::Information : MsgIcon::Exclamation);
}

} // namespace kvl
