/*
 * Each overload gives GoogleTest one value to write. Strings are quoted and converted with
 * toStdString, and lists are joined with ", " inside brackets. Rectangles show their four edges,
 * so (0, 0, 10, 5) is a 10 by 5 rectangle, not a size.
 */
#pragma once

// Readable GoogleTest output for the Qt values and rectangles that tests compare.

#include "velRect.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &AText, std::ostream *AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}

inline void PrintTo(const QStringList &AList, std::ostream *AStream)
{
    *AStream << '[' << AList.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QPoint &APoint, std::ostream *AStream)
{
    *AStream << '(' << APoint.x() << ", " << APoint.y() << ')';
}

inline void PrintTo(const QSize &ASize, std::ostream *AStream)
{
    *AStream << ASize.width() << " x " << ASize.height();
}

inline void PrintTo(const TRect &ARect, std::ostream *AStream)
{
    *AStream << '(' << ARect.Left << ", " << ARect.Top << ", " << ARect.Right << ", " << ARect.Bottom << ')';
}
