import QtQuick 2.5
import QtTest 1.1
import Zekra 1.0

Item {
    TestCase {
        name: "ResourceTemplates"

        function itemOf(category, guid) {
            for (var s = 0; s < category.subCategorize.length; ++s) {
                var items = category.subCategorize[s].items
                for (var i = 0; i < items.length; ++i) {
                    if (items[i].guid === guid)
                        return items[i]
                }
            }
            return null
        }

        function test_templates_data() {
            return [
                { tag: "visual", category: "visualTemplates", type: 0, name: "Test visual",
                  guid: "7E57A1A1-0000-4000-8000-000000000001" },
                { tag: "background", category: "backgroundTemplates", type: 4,
                  name: "Test background", guid: "EA843419-44BB-4DF5-8E4F-BE53AE99D1A4" },
                { tag: "effect", category: "effectTemplates", type: 2, name: "Test effect",
                  guid: "7E57A1A1-0000-4000-8000-000000000004" },
                { tag: "frame", category: "frameTemplates", type: 1, name: "Test photo frame",
                  guid: "7E57A1A1-0000-4000-8000-000000000002" }
            ]
        }

        function test_templates(data) {
            var category = Resource[data.category]
            verify(category)
            compare(category.subCategorize.length, 1)
            compare(category.subCategorize[0].name, "Test")
            verify(!category.isEmpty)
            var item = itemOf(category, data.guid)
            verify(item)
            compare(item.name, data.name)
            compare(item.type, data.type)
            compare(item.visible, true)
            compare(item.propertyNames.length, 0)
            compare(Resource.queryName(data.guid), data.name)
        }

        function test_visualOrder() {
            var items = Resource.visualTemplates.subCategorize[0].items
            compare(items.length, 3)
            compare(items[0].guid, "7E57A1A1-0000-4000-8000-000000000001")
            compare(items[1].guid, "C29DAF42-83A3-476C-A223-F73BD5062D91")
            compare(items[2].guid, "7E57A1A1-0000-4000-8000-00000000AB01")
        }

        function test_shapeEditorAttributes() {
            var item = itemOf(Resource.visualTemplates, "7E57A1A1-0000-4000-8000-00000000AB01")
            verify(item)
            compare(item.propertyNames, ["线宽", "控制点"])
        }

        function test_blenders() {
            var item = itemOf(Resource.blenderTemplates, "7E57A1A1-0000-4000-8000-000000000006")
            verify(item)
            compare(item.name, "Test blender")
            // Page transitions are no ZTemplate: they have no kind.
            compare(item.type, undefined)
        }

        function test_switchersAreEmpty() {
            verify(Resource.switcherTemplates)
            compare(Resource.switcherTemplates.subCategorize.length, 0)
            verify(Resource.switcherTemplates.isEmpty)
        }

        function test_unknownGuid() {
            compare(Resource.queryName("no-such-guid"), "")
            compare(Resource.queryIcon("no-such-guid"), "qrc:/images/PageIcon.png")
        }
    }
}
