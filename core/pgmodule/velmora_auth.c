/*
 * velmora_auth: rules of the sign-in that the database server itself enforces, loaded
 * through shared_preload_libraries beside auth_delay.
 *
 *  - Wrong passwords tried straight at the server (psql, libpq) are counted per role in
 *    shared memory, together with those the login functions report (note_failure): five
 *    within 15 minutes refuse the role's sign-in, the right password included, for 15
 *    minutes after the last one, as FN_LOGIN_LOCKED does on the login functions' side. A
 *    right password while the role is not refused forgets its wrong ones. The login
 *    functions read the direct tries (direct_failures) and when they were last forgotten
 *    (reset_at) to count them on their side.
 *  - A role that is not a superuser may not alter or rename itself (its password, its
 *    session settings): the password functions change a user's role as the role-managing
 *    role, never as the user.
 *  - The pre-login login (velmora_auth.prelogin_role) holds at most
 *    velmora_auth.prelogin_per_address connections per client address (0: no cap), so
 *    that one machine cannot take every connection it may open.
 *
 * Everything lives in server memory: a restart forgets the direct tries.
 */
#include "postgres.h"

#include <sys/socket.h>
#include <netinet/in.h>

#include "catalog/pg_type.h"
#include "fmgr.h"
#include "libpq/auth.h"
#include "libpq/hba.h"
#include "libpq/libpq-be.h"
#include "miscadmin.h"
#include "nodes/parsenodes.h"
#include "storage/ipc.h"
#include "postmaster/postmaster.h"
#include "storage/lwlock.h"
#include "storage/shmem.h"
#include "tcop/utility.h"
#include "utils/acl.h"
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/guc.h"
#include "utils/timestamp.h"

PG_MODULE_MAGIC;

/* The rule of the login functions: FN_PW_FAIL_LIMIT, FN_PW_FAIL_WINDOW, FN_PW_LOCK_TIME. */
#define FAIL_LIMIT 5
#define FAIL_WINDOW ((int64) 15 * 60 * USECS_PER_SEC)
#define LOCK_TIME ((int64) 15 * 60 * USECS_PER_SEC)
/* Failure times kept per role and road: the newest ones, more than the rule needs. */
#define FAIL_KEEP 8
/* A wrong password the login functions see this soon after a failed direct sign-in of the
 * same role from the same address is the same try (the program tries the user's own
 * connection first, then the login functions with the same password). */
#define PAIR_TIME ((int64) 30 * USECS_PER_SEC)
#define ROLE_SLOTS 2048
#define ADDR_SLOTS 1024

/* A client address without its port; all zero for a local socket. */
typedef struct AddrKey
{
	uint8		family;
	uint8		bytes[16];
} AddrKey;

typedef struct RoleEntry
{
	Oid			roleid;			/* InvalidOid: free */
	TimestampTz touched;		/* last change, for reuse of the slot */
	TimestampTz reset_at;		/* when its wrong passwords were last forgotten */
	TimestampTz direct[FAIL_KEEP];	/* wrong passwords straight at the server; 0 empty */
	AddrKey		direct_from[FAIL_KEEP];
	bool		direct_paired[FAIL_KEEP];	/* also recorded by the login functions */
	TimestampTz func[FAIL_KEEP];	/* wrong passwords the login functions reported */
} RoleEntry;

typedef struct AddrEntry
{
	AddrKey		addr;
	int			count;			/* pre-login connections open from it; 0 free */
} AddrEntry;

typedef struct AuthShared
{
	LWLock	   *lock;
	RoleEntry	roles[ROLE_SLOTS];
	AddrEntry	addrs[ADDR_SLOTS];
} AuthShared;

static AuthShared *shared = NULL;
static shmem_request_hook_type prev_shmem_request_hook = NULL;
static shmem_startup_hook_type prev_shmem_startup_hook = NULL;
static ClientAuthentication_hook_type prev_client_auth_hook = NULL;
static ProcessUtility_hook_type prev_process_utility_hook = NULL;

static int	prelogin_per_address = 6;
static char *prelogin_role = NULL;

/* The slot this process holds for its pre-login connection. */
static bool holds_slot = false;
static AddrKey held_addr;

static const char *const locked_msg =
	"Çok sayıda hatalı şifre girildi. Lütfen 15 dakika sonra tekrar deneyiniz.";

void		_PG_init(void);

static Size
shared_size(void)
{
	return MAXALIGN(sizeof(AuthShared));
}

static void
auth_shmem_request(void)
{
	if (prev_shmem_request_hook)
		prev_shmem_request_hook();
	RequestAddinShmemSpace(shared_size());
	RequestNamedLWLockTranche("velmora_auth", 1);
}

static void
auth_shmem_startup(void)
{
	bool		found;

	if (prev_shmem_startup_hook)
		prev_shmem_startup_hook();
	LWLockAcquire(AddinShmemInitLock, LW_EXCLUSIVE);
	shared = ShmemInitStruct("velmora_auth", shared_size(), &found);
	if (!found)
	{
		memset(shared, 0, shared_size());
		shared->lock = &(GetNamedLWLockTranche("velmora_auth"))->lock;
	}
	LWLockRelease(AddinShmemInitLock);
}

static AddrKey
port_addr(Port *port)
{
	AddrKey		k;

	memset(&k, 0, sizeof(k));
	if (port == NULL)
		return k;
	if (port->raddr.addr.ss_family == AF_INET)
	{
		k.family = 4;
		memcpy(k.bytes, &((struct sockaddr_in *) &port->raddr.addr)->sin_addr, 4);
	}
	else if (port->raddr.addr.ss_family == AF_INET6)
	{
		k.family = 6;
		memcpy(k.bytes, &((struct sockaddr_in6 *) &port->raddr.addr)->sin6_addr, 16);
	}
	return k;
}

static bool
addr_equal(const AddrKey *a, const AddrKey *b)
{
	return memcmp(a, b, sizeof(AddrKey)) == 0;
}

/* The entry of a role; with `add`, a new one in a free slot or in the one changed longest
 * ago. Called with the lock held exclusively when `add`. */
static RoleEntry *
find_role(Oid roleid, bool add)
{
	RoleEntry  *oldest = NULL;

	for (int i = 0; i < ROLE_SLOTS; i++)
	{
		RoleEntry  *e = &shared->roles[i];

		if (e->roleid == roleid)
			return e;
		if (oldest == NULL || e->roleid == InvalidOid ||
			(oldest->roleid != InvalidOid && e->touched < oldest->touched))
			oldest = e;
	}
	if (!add)
		return NULL;
	memset(oldest, 0, sizeof(RoleEntry));
	oldest->roleid = roleid;
	return oldest;
}

/* Puts a time into the slot of the oldest one. */
static int
keep_time(TimestampTz *times, TimestampTz t)
{
	int			slot = 0;

	for (int i = 1; i < FAIL_KEEP; i++)
		if (times[i] < times[slot])
			slot = i;
	times[slot] = t;
	return slot;
}

/* True while the role is refused: FAIL_LIMIT wrong passwords of either road within
 * FAIL_WINDOW before the last one, and the last one less than LOCK_TIME ago. */
static bool
role_locked(const RoleEntry *e, TimestampTz now)
{
	TimestampTz last = 0;
	int			n = 0;

	if (e == NULL)
		return false;
	for (int i = 0; i < FAIL_KEEP; i++)
	{
		last = Max(last, e->direct[i]);
		last = Max(last, e->func[i]);
	}
	if (last == 0 || last < now - LOCK_TIME)
		return false;
	for (int i = 0; i < FAIL_KEEP; i++)
	{
		if (e->direct[i] != 0 && e->direct[i] > last - FAIL_WINDOW)
			n++;
		if (e->func[i] != 0 && e->func[i] > last - FAIL_WINDOW)
			n++;
	}
	return n >= FAIL_LIMIT;
}

static void
forget_failures(RoleEntry *e, TimestampTz now)
{
	memset(e->direct, 0, sizeof(e->direct));
	memset(e->direct_from, 0, sizeof(e->direct_from));
	memset(e->direct_paired, 0, sizeof(e->direct_paired));
	memset(e->func, 0, sizeof(e->func));
	e->reset_at = now;
	e->touched = now;
}

static void
release_slot(int code, Datum arg)
{
	if (!holds_slot || shared == NULL)
		return;
	LWLockAcquire(shared->lock, LW_EXCLUSIVE);
	for (int i = 0; i < ADDR_SLOTS; i++)
	{
		AddrEntry  *a = &shared->addrs[i];

		if (a->count > 0 && addr_equal(&a->addr, &held_addr))
		{
			a->count--;
			break;
		}
	}
	LWLockRelease(shared->lock);
	holds_slot = false;
}

/* Takes one of the pre-login login's connections of the client's address; false when the
 * address holds them all. */
static bool
take_slot(Port *port)
{
	AddrKey		k = port_addr(port);
	AddrEntry  *free_entry = NULL;
	bool		ok = true;

	LWLockAcquire(shared->lock, LW_EXCLUSIVE);
	for (int i = 0; i < ADDR_SLOTS; i++)
	{
		AddrEntry  *a = &shared->addrs[i];

		if (a->count > 0 && addr_equal(&a->addr, &k))
		{
			free_entry = a;
			break;
		}
		if (a->count == 0 && free_entry == NULL)
			free_entry = a;
	}
	/* a table full of addresses lets the connection in uncounted */
	if (free_entry != NULL)
	{
		if (free_entry->count >= prelogin_per_address)
			ok = false;
		else
		{
			free_entry->addr = k;
			free_entry->count++;
			held_addr = k;
			holds_slot = true;
		}
	}
	LWLockRelease(shared->lock);
	if (holds_slot)
		before_shmem_exit(release_slot, (Datum) 0);
	return ok;
}

static bool
password_method(Port *port)
{
	if (port->hba == NULL)
		return false;
	return port->hba->auth_method == uaSCRAM || port->hba->auth_method == uaMD5 ||
		port->hba->auth_method == uaPassword;
}

static void
auth_check(Port *port, int status)
{
	bool		locked = false;

	if (shared != NULL && status != STATUS_EOF && password_method(port) && port->user_name != NULL)
	{
		Oid			roleid = get_role_oid(port->user_name, true);

		if (OidIsValid(roleid))
		{
			TimestampTz now = GetCurrentTimestamp();
			RoleEntry  *e;

			LWLockAcquire(shared->lock, LW_EXCLUSIVE);
			e = find_role(roleid, false);
			locked = role_locked(e, now);
			/* while refused, tries are not counted, as on the login functions' side */
			if (!locked && status == STATUS_ERROR)
			{
				int			slot;

				if (e == NULL)
					e = find_role(roleid, true);
				slot = keep_time(e->direct, now);
				e->direct_from[slot] = port_addr(port);
				e->direct_paired[slot] = false;
				e->touched = now;
			}
			else if (!locked && status == STATUS_OK)
				forget_failures(e != NULL ? e : find_role(roleid, true), now);
			LWLockRelease(shared->lock);
		}
	}
	/* A refused role waits as a wrong password does (auth_delay), the right one included, so
	 * that neither the answer nor its time tells them apart. */
	if (prev_client_auth_hook)
		prev_client_auth_hook(port, locked ? STATUS_ERROR : status);
	if (locked)
		ereport(FATAL,
				(errcode(MAKE_SQLSTATE('2', '8', '0', '0', '0')),	/* invalid authorization */
				 errmsg("%s", locked_msg)));

	if (status == STATUS_OK && shared != NULL && prelogin_per_address > 0 && prelogin_role != NULL &&
		port->user_name != NULL && strcmp(port->user_name, prelogin_role) == 0 && !take_slot(port))
		ereport(FATAL,
				(errcode(ERRCODE_TOO_MANY_CONNECTIONS),
				 errmsg("Bu bilgisayardan açılabilecek giriş bağlantısı sayısı doldu. "
						"Lütfen açık programlardan birini kapatıp tekrar deneyiniz.")));
}

/* A role that is not a superuser may not alter or rename itself. */
static void
utility_check(PlannedStmt *pstmt, const char *queryString, bool readOnlyTree,
			  ProcessUtilityContext context, ParamListInfo params, QueryEnvironment *queryEnv,
			  DestReceiver *dest, QueryCompletion *qc)
{
	Node	   *parsetree = pstmt->utilityStmt;
	Oid			target = InvalidOid;

	switch (nodeTag(parsetree))
	{
		case T_AlterRoleStmt:
			target = get_rolespec_oid(((AlterRoleStmt *) parsetree)->role, true);
			break;
		case T_AlterRoleSetStmt:
			if (((AlterRoleSetStmt *) parsetree)->role != NULL)
				target = get_rolespec_oid(((AlterRoleSetStmt *) parsetree)->role, true);
			break;
		case T_RenameStmt:
			if (((RenameStmt *) parsetree)->renameType == OBJECT_ROLE)
				target = get_role_oid(((RenameStmt *) parsetree)->subname, true);
			break;
		default:
			break;
	}
	if (OidIsValid(target) && target == GetUserId() && !superuser())
		ereport(ERROR,
				(errcode(ERRCODE_INSUFFICIENT_PRIVILEGE),
				 errmsg("Kendi veritabanı rolünüzü değiştiremezsiniz. "
						"Şifrenizi programın şifre değiştirme ekranından değiştiriniz.")));

	if (prev_process_utility_hook)
		prev_process_utility_hook(pstmt, queryString, readOnlyTree, context, params, queryEnv, dest, qc);
	else
		standard_ProcessUtility(pstmt, queryString, readOnlyTree, context, params, queryEnv, dest, qc);
}

void
_PG_init(void)
{
	if (!process_shared_preload_libraries_in_progress)
		return;
	DefineCustomIntVariable("velmora_auth.prelogin_per_address",
							"Connections the pre-login login may hold per client address (0: no cap).",
							NULL, &prelogin_per_address, 6, 0, MAX_BACKENDS,
							PGC_SIGHUP, 0, NULL, NULL, NULL);
	DefineCustomStringVariable("velmora_auth.prelogin_role",
							   "The pre-login login whose connections are capped per address.",
							   NULL, &prelogin_role, "velmoraqwe",
							   PGC_SIGHUP, 0, NULL, NULL, NULL);
	MarkGUCPrefixReserved("velmora_auth");

	prev_shmem_request_hook = shmem_request_hook;
	shmem_request_hook = auth_shmem_request;
	prev_shmem_startup_hook = shmem_startup_hook;
	shmem_startup_hook = auth_shmem_startup;
	prev_client_auth_hook = ClientAuthentication_hook;
	ClientAuthentication_hook = auth_check;
	prev_process_utility_hook = ProcessUtility_hook;
	ProcessUtility_hook = utility_check;
}

/* ---- called by the login functions (EXECUTE for their owner only) ---- */

static Oid
arg_role(FunctionCallInfo fcinfo)
{
	if (PG_ARGISNULL(0))
		return InvalidOid;
	return get_role_oid(NameStr(*PG_GETARG_NAME(0)), true);
}

/* A wrong password the login functions found for a role. Paired with a direct failure of the
 * role from this session's address just before (the same try) instead of counted again. */
PG_FUNCTION_INFO_V1(velmora_auth_note_failure);
Datum
velmora_auth_note_failure(PG_FUNCTION_ARGS)
{
	Oid			roleid = arg_role(fcinfo);
	TimestampTz now = GetCurrentTimestamp();
	AddrKey		from = port_addr(MyProcPort);
	RoleEntry  *e;
	bool		paired = false;

	if (shared == NULL || !OidIsValid(roleid))
		PG_RETURN_VOID();
	LWLockAcquire(shared->lock, LW_EXCLUSIVE);
	e = find_role(roleid, true);
	for (int i = 0; i < FAIL_KEEP && !paired; i++)
		if (e->direct[i] != 0 && !e->direct_paired[i] && e->direct[i] > now - PAIR_TIME &&
			addr_equal(&e->direct_from[i], &from))
			paired = e->direct_paired[i] = true;
	if (!paired)
		keep_time(e->func, now);
	e->touched = now;
	LWLockRelease(shared->lock);
	PG_RETURN_VOID();
}

/* Forgets a role's wrong passwords (a right password, an administrator's unlock). */
PG_FUNCTION_INFO_V1(velmora_auth_forget);
Datum
velmora_auth_forget(PG_FUNCTION_ARGS)
{
	Oid			roleid = arg_role(fcinfo);

	if (shared == NULL || !OidIsValid(roleid))
		PG_RETURN_VOID();
	LWLockAcquire(shared->lock, LW_EXCLUSIVE);
	forget_failures(find_role(roleid, true), GetCurrentTimestamp());
	LWLockRelease(shared->lock);
	PG_RETURN_VOID();
}

/* The wrong passwords tried straight at the server for a role since they were last
 * forgotten, but those the login functions recorded themselves. */
PG_FUNCTION_INFO_V1(velmora_auth_direct_failures);
Datum
velmora_auth_direct_failures(PG_FUNCTION_ARGS)
{
	Oid			roleid = arg_role(fcinfo);
	Datum		out[FAIL_KEEP];
	int			n = 0;

	if (shared != NULL && OidIsValid(roleid))
	{
		RoleEntry  *e;

		LWLockAcquire(shared->lock, LW_SHARED);
		e = find_role(roleid, false);
		if (e != NULL)
			for (int i = 0; i < FAIL_KEEP; i++)
				if (e->direct[i] != 0 && !e->direct_paired[i])
					out[n++] = TimestampTzGetDatum(e->direct[i]);
		LWLockRelease(shared->lock);
	}
	PG_RETURN_ARRAYTYPE_P(construct_array(out, n, TIMESTAMPTZOID, sizeof(TimestampTz),
										  FLOAT8PASSBYVAL, TYPALIGN_DOUBLE));
}

/* When a role's wrong passwords were last forgotten (a right password straight at the
 * server among them); NULL when not since the server started. */
PG_FUNCTION_INFO_V1(velmora_auth_reset_at);
Datum
velmora_auth_reset_at(PG_FUNCTION_ARGS)
{
	Oid			roleid = arg_role(fcinfo);
	TimestampTz t = 0;

	if (shared != NULL && OidIsValid(roleid))
	{
		RoleEntry  *e;

		LWLockAcquire(shared->lock, LW_SHARED);
		e = find_role(roleid, false);
		if (e != NULL)
			t = e->reset_at;
		LWLockRelease(shared->lock);
	}
	if (t == 0)
		PG_RETURN_NULL();
	PG_RETURN_TIMESTAMPTZ(t);
}
