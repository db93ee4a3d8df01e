#pragma once

#include <QString>

// Fills an empty store database with a demo catalogue from a seed folder:
//
//   <seed>/catalogue.json                  categories, packages and advert pictures
//   <seed>/packages/<md5>.zpk              the package files
//   <seed>/packageDes/<subDir><md5>/...    each package's icon and overview pictures
//   <seed>/other/HomeAd/<name>             the home page's advert pictures (01.jpg ... 05.jpg)
//
// catalogue.json: {"author": name, "categories": [{"title", "use", "color", "subTitles"}],
// "packages": [{"localGuid", "name", "file", "md5", "size", "price", "date", "downCount",
// "cateTitle", "cateSubTitle", "kind", "boutique", "description", "tags", "subDir", "icon",
// "overviews", "relations" (local GUIDs)}], "adverts": [picture names]}. The adverts are
// copied to <data>/other/HomeAd/, where the server serves them.
//
// The seeded packages belong to one author account that has no usable password: its key is
// random bytes that no password derives. A database that already holds categories or packages
// is left as it is, so seeding twice adds nothing.
class ZStoreSeed
{
public:
    enum class Result { Seeded, AlreadyFilled, Failed };

    // Reads seedDir into the database of the running server (ZStoreDatabase::open done) and
    // copies its files into dataDir. Every package file must have its catalogue size and MD5.
    static Result seed(const QString &seedDir, const QString &dataDir, QString *error);
};
