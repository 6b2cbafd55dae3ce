#include "core/extension/ovextension.h"

#include "core/object/class_db.h"
#include "core/object/ovtype.h"
#include "core/os/memory.h"

void ObjectOVExtension::create_ovtype() {
	ERR_FAIL_COND(ovtype);
	OVType *parent_type = ClassDB::get_ovtype(parent_class_name);
	ovtype = memnew(OVType(parent_type, class_name));
	ovtype->initialize();
}

ObjectOVExtension::~ObjectOVExtension() {
	if (ovtype) {
		memdelete(ovtype);
		ovtype = nullptr;
	}
}
