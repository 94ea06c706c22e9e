// SPDX-License-Identifier: MIT
#include "creatures/Object.h"
#include "core/DebugLine.h"

#include "addons/ObjectAddon.h"
#include "platform/storage/File.h"

#include <cstdio>
#include <cstring>

namespace {

// Provides the neutral defaults of an object and the set that numbers, finds, saves and loads the
// game's objects. The set keeps a list and an index by id side by side, and each change must reach
// both. A saved set is next_id, then a kind field and a record for each object, then an empty kind
// field as end mark. Load uses the kind to have the matching ObjectInfo create the object, which
// then reads its own record.
constexpr size_t kKindField = 64;

// A missing file and a short write both count as failure, so callers need a single test.
bool write_all(BFile* file, const void* data, size_t size)
{
    return file && file->Write(data, size) == ssize_t(size);
}

bool read_all(BFile* file, void* data, size_t size)
{
    return file && file->Read(data, size) == ssize_t(size);
}

} // namespace

// The description is kept as a pointer and must outlive the object. The id stays 0 until the set
// or a loaded record supplies one.
Object::Object(const char* description)
    : id(0), picture {}, description(description), kind(nullptr), slots(0), skill(nullptr)
{
}

Object::~Object()
{
}

void Object::Use(Creature*, Creature*)
{
}

void Object::WornTurn(Creature*)
{
}

float Object::Light()
{
    return 0.0f;
}

int32 Object::Defence()
{
    return 0;
}

bool Object::WinsGame()
{
    return false;
}

bool Object::UsedUp()
{
    return false;
}

void Object::SaveLiveState(std::vector<uint8>*)
{
}

bool Object::LoadLiveState(const uint8*, size_t size)
{
    return size == 0;
}

status_t Object::Save(BFile* file)
{
    uint32 stored = id;
    if (!write_all(file, &stored, sizeof(stored)) || !write_all(file, picture, sizeof(picture)))
        return -1;
    return 0;
}

status_t Object::Load(BFile* file)
{
    uint32 stored = 0;
    // Read into a local first, so a short record leaves both id and picture untouched.
    char name[sizeof(picture)];
    if (!read_all(file, &stored, sizeof(stored)) || !read_all(file, name, sizeof(name)))
        return -1;
    // A damaged record may lack the terminating zero; the picture is printed and looked up.
    name[sizeof(name) - 1] = '\0';
    id = stored;
    memcpy(picture, name, sizeof(picture));
    return 0;
}

ObjectSet::ObjectSet() : next_id(1)
{
}

ObjectSet::~ObjectSet()
{
    // Set in the destructor body, before the list member itself is destroyed, so that the list
    // takes its objects with it.
    objects.owns_items = true;
}

void ObjectSet::Add(Object* object)
{
    if (!object)
        return;
    // Numbering starts at 1, which leaves 0 free: walks over an id set stop at a zero id.
    object->id = next_id++;
    objects += object;
    index.Added(object);
}

Object* ObjectSet::Find(uint32 id) const
{
    return index.Find(id);
}

bool ObjectSet::Remove(Object* object)
{
    if (!object || !objects.Contains(object))
        return false;
    // The object is only unlinked, not freed; that is left to the caller. The index is told after
    // the list has changed.
    objects -= object;
    index.Removed(object, objects);
    return true;
}

void ObjectSet::Clear()
{
    objects.Clear(true);
    index.Clear();
    next_id = 1;
}

status_t ObjectSet::Save(BFile* file)
{
    if (!write_all(file, &next_id, sizeof(next_id)))
        return -1;
    int32 saved = 0;
    for (int32 i = 0; i < objects.NumItems(); i++) {
        Object* object = objects[i];
        // A kind nobody named could never be read back, and an empty name would
        // end the record early and shift everything after it.
        if (!object->kind || !object->kind[0]) {
            debug_line("object %ld has no kind, not saved\n", long(object->id));
            continue;
        }
        char field[kKindField] = {};
        // Kind names over 63 characters are cut, and Load looks the kind up by the cut name.
        strncpy(field, object->kind, kKindField - 1);
        if (!write_all(file, field, sizeof(field)))
            return -1;
        status_t result = object->Save(file);
        if (result != 0)
            return result;
        saved++;
    }
    char end[kKindField] = {};
    if (!write_all(file, end, sizeof(end)))
        return -1;
    printf("%ld objects saved\n", long(saved));
    return 0;
}

status_t ObjectSet::Load(BFile* file, ObjectInfoSet* infos)
{
    // The set is emptied before anything is read, so a failed load does not bring the old objects
    // back, and those read before the failure stay in it.
    Clear();
    uint32 stored = 0;
    if (!read_all(file, &stored, sizeof(stored)))
        return -1;
    // Restores the counter so that new objects continue the saved numbering.
    next_id = stored;
    for (;;) {
        char field[kKindField];
        if (!read_all(file, field, sizeof(field)))
            return -1;
        if (field[0] == '\0')
            break;
        field[kKindField - 1] = '\0';
        ObjectInfo* info = infos ? infos->FindObject(field) : nullptr;
        if (!info) {
            printf("matching object add-on not loaded for [%s]\n", field);
            return -1;
        }
        Object* object = info->Create();
        if (!object) {
            printf("Instantiate object fail for [%s]\n", field);
            return -1;
        }
        // Without a kind the object would be skipped by the next Save. The pointer is borrowed
        // from the info.
        if (!object->kind)
            object->kind = info->name;
        status_t result = object->Load(file);
        if (result != 0) {
            // Not yet in the list, so nothing else would free it.
            delete object;
            return result;
        }
        // Add is bypassed because it would replace the id just loaded, which inventories and tiles
        // refer to.
        objects += object;
        index.Added(object);
    }
    printf("%ld objects loaded\n", long(objects.NumItems()));
    return 0;
}
