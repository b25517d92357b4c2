#pragma once

#include <QByteArray>
#include <QString>

// The stream reader compares every attribute of an element with every other
// one, so a file with a huge element costs time in the square of its size.
// Files of this program are checked with this cheap pass before they are
// parsed: it counts the attributes of every start tag and refuses what no
// file of the program holds. Markup it cannot follow is left for the parser
// to refuse.
namespace solvane {

struct XmlBounds
{
    int maxAttributesPerElement = 64;
    // The sum over all elements of their attribute count squared: what the
    // parser's comparisons cost.
    qint64 maxAttributePairs = 0;
};

// False with the reason (and its line) when an element holds more attributes
// than allowed, the elements together cost more than allowed, the file
// declares a document type, or it holds a zero byte (the program writes
// its files as UTF-8, which never holds one).
bool CheckXmlBounds(const QByteArray& bytes, const XmlBounds& bounds, QString* reason);

} // namespace solvane
