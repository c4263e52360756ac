/*
 * Counts the employees of the EmpNo table against a photo folder and turns the result into a
 * sentence and a worksheet. takePhotoCensus walks the rows in RecNo order with a single
 * PictureFolder, so that folder's name index is built at most once for the whole count. It fills a
 * PhotoCensus whose `without` list then feeds both summary and withoutPhotoSheet.
 */
#include "photos/PhotoCensus.h"

#include "platform/Database.h"

#include <QSet>

namespace tombolix::photos {

QString PhotoCensus::summary() const {
    // A person in `without` with a non-empty problem has a file that will not show; an empty
    // problem means no file was found at all.
    int unreadable = 0;
    for (const PhotoPerson& person : without)
        unreadable += person.problem.isEmpty() ? 0 : 1;
    QString text = QStringLiteral("共 %1 名员工，%2 人有照片，%3 人没有照片")
                       .arg(QString::number(employees), QString::number(withPhoto),
                            QString::number(employees - withPhoto));
    if (unreadable > 0)
        text += QStringLiteral("（其中 %1 人的照片文件无法显示）").arg(QString::number(unreadable));
    return text + QStringLiteral("。");
}

PhotoCensus takePhotoCensus(Connection& connection, const QString& folder,
                            const std::function<bool()>& keepGoing) {
    PhotoCensus census;
    PictureFolder photos(folder);
    Query people(connection, QStringLiteral("select EmpCode, EmpName, CompCode, DartNo from EmpNo "
                                            "order by RecNo"));
    QSet<QString> seen;
    for (people.open(); !people.eof(); people.next()) {
        if (keepGoing && !keepGoing())
            break;
        PhotoPerson person{
            people.value(0).toString().trimmed(), people.value(1).toString().trimmed(),
            people.value(2).toString().trimmed(), people.value(3).toString().trimmed(), QString()};
        // The 0x1F separator keeps pairs such as "1"+"23" and "12"+"3" apart; a repeated number
        // and company is skipped and counted once.
        const QString key = person.number + QChar(0x1F) + person.company;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        ++census.employees;
        const QString path = photos.findPhoto(person.number, person.company);
        if (!path.isEmpty())
            person.problem = pictureProblem(path);
        // A file whose header check gave a problem counts as without, carrying that reason into
        // the sheet.
        if (!path.isEmpty() && person.problem.isEmpty())
            ++census.withPhoto;
        else
            census.without.append(person);
    }
    return census;
}

SheetTable withoutPhotoSheet(const PhotoCensus& census) {
    SheetTable table;
    table.columns = {{QStringLiteral("工号"), 80},
                     {QStringLiteral("姓名"), 80},
                     {QStringLiteral("工厂名称"), 120},
                     {QStringLiteral("部门"), 100},
                     {QStringLiteral("照片"), 200}};
    table.rowCount = int(census.without.size());
    // Copied into the lambda so the table's text function still works after the census it came
    // from is gone.
    const QList<PhotoPerson> rows = census.without;
    table.text = [rows](int row, int column) {
        const PhotoPerson& p = rows[row];
        switch (column) {
        case 0:
            return p.number;
        case 1:
            return p.name;
        case 2:
            return p.company;
        case 3:
            return p.department;
        default:
            return p.problem.isEmpty() ? QStringLiteral("没有照片") : p.problem;
        }
    };
    return table;
}

} // namespace tombolix::photos
