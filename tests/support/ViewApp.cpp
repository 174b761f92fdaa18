/*
 * Makes the Screws category's files, places Tools/Hand/Screws in the tree and opens that node in
 * the record view; search() turns a Particulars value into a query and enters search mode with it.
 */
#include "ViewApp.h"

#include "search/SearchQuery.h"

namespace kvl::test {

ViewApp::ViewApp(const QStringList &userFields)
    : view(app.context(), tree, grid), Adodc1(*view.Adodc1)
{
    makeScrewsCategory(app, userFields);
    view.openMainData(addToolsHand(tree, QStringLiteral("Screws")));
}

bool ViewApp::search(const QString &particulars, const QStringList &shownFields)
{
    const SearchQuery query =
        buildSearchQuery(QStringLiteral("Screws"), {{QStringLiteral("Particulars"), particulars}}, shownFields);
    return view.enterSearch(query.sql, query.values, shownFields);
}

} // namespace kvl::test
