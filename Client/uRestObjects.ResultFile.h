#pragma once

// A milking robot's result file as it is uploaded.

#include "uSOClasses.h"

// A milking robot's result file; uploaded inside a validation wrapper.
class TResultFile : public TSerializableObject
{
    SO_CLASS(TResultFile, TSerializableObject)
public:
    TResultFile() = default;
    ~TResultFile() override;

    SO_PROPERTY(Id, FID)
    SO_PROPERTY(MPRID, FMPRID)
    SO_PROPERTY(FarmID, FFarmID)
    // Kind of result file; the upload sends 4.
    SO_PROPERTY(ResultType, FResultType)
    SO_PROPERTY(Created, FCreated)
    SO_PROPERTY(Updated, FUpdated)
    SO_PROPERTY(User, FUser)
    // File name without folder.
    SO_PROPERTY(Filename, FFileName)
    SO_PROPERTY(PRINTED, FPrinted)

    // The file's bytes; owned, nil until set.
    TSerializableStream *FileContent() const { return FFileContent; }
    // A previous stream is freed.
    void SetFileContent(std::unique_ptr<TSerializableStream> AValue) { SetOwned(FFileContent, std::move(AValue)); }

private:
    VMNullable<qint64> FID;
    VMNullable<qint64> FMPRID;
    VMNullable<qint64> FFarmID;
    VMNullable<qint32> FResultType;
    VMNullable<TDateTime> FCreated;
    VMNullable<TDateTime> FUpdated;
    VMNullable<qint64> FUser;
    TSerializableStream *FFileContent = nullptr;
    VMNullable<QString> FFileName;
    VMNullable<bool> FPrinted;
};
