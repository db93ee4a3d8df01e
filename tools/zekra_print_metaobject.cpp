// Prints the meta-object interface of a core class (by default the resource library) to
// standard output: what QML and the other rooms of the program see of it.
//   zekra_print_metaobject [ClassName]
// ZResource and ZHistory are known by name; any other class must be registered as a pointer
// meta-type.

#include "ZMetaObjectText.h"

#include "editing/ZHistory.h"
#include "resource/ZResource.h"

#include <QByteArray>
#include <QMetaObject>
#include <QMetaType>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QByteArray name = argc > 1 ? QByteArray(argv[1]) : QByteArray("ZResource");
    const QMetaObject *meta = nullptr;
    if (name == "ZResource") {
        meta = &ZResource::staticMetaObject;
    } else if (name == "ZHistory") {
        meta = &ZHistory::staticMetaObject;
    } else {
        // Any class registered with the meta-type system as a pointer type.
        const int id = QMetaType::type(name + '*');
        if (id != QMetaType::UnknownType)
            meta = QMetaType::metaObjectForType(id);
    }
    if (!meta) {
        std::fprintf(stderr, "zekra_print_metaobject: unknown class %s\n", name.constData());
        return 1;
    }
    const QByteArray text = zekraMetaObjectText(*meta).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
