#pragma once

#include <QString>

class QLabel;

namespace kvl {

class AppContext;
class RecordSet;

// The name of the picture pane's property that holds the full path of the shown entry's picture
// file, as setPicture built it (also when that file does not exist); empty when nothing is shown.
inline const char *pictureTagProperty()
{
    return "tag";
}

// Shows the current entry's picture in the picture pane Img: the file named by its "Picture"
// value in the pictures folder (letter case ignored), or the default picture Default.jpg when
// there is no such file or it cannot be read as a picture. Sets the tag to the entry's picture
// path. Does nothing when the record set has no current entry. Throws KvlError when the
// default picture itself cannot be read (the pane is then cleared).
void setPicture(QLabel &Img, const RecordSet &records, const AppContext &context);

// Empties the picture pane and its tag.
void clearPicture(QLabel &Img);

// The pane's tag.
QString pictureTag(const QLabel &Img);

} // namespace kvl
