#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "DB/Framework/ImplantObject.h"

// Reads a binary STL model (80-byte header, 32-bit count, 50-byte facets)
// into a triangle list: positions as stored (world units, 1 = 10 mm), each vertex carrying its facet's normal as stored, and the whole
// list centred on the box centre. The facets are counted from the file
// length, not from the count field; a truncated last facet is dropped.
// Refused (false, list and box unchanged): a list already holding more than
// one vertex, an unreadable file, a file without one whole facet, or one
// with a vertex or normal that is not finite or a vertex beyond 1e5 units.
// On success box holds the eight box corners minus the centre. On a refusal
// why, when given, takes the reason in words the user can read.
bool ReadImplantStl(const QString& path, std::vector<MeshVertex>& vertices, BoxCorners& box,
                    QString* why = nullptr);

// The facets of binary STL data appended to vertices as stored, three
// vertices per whole facet, each with its facet's normal. Refused (false,
// vertices unchanged) as above: no whole facet, or a value not finite or a
// vertex beyond 1e5 units. path only names the data in the log.
bool ReadStlFacets(const QByteArray& data, const QString& path, std::vector<MeshVertex>& vertices,
                   QString* why = nullptr);
