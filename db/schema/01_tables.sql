-- Branch database: one per office and book year, SQL dialect 1.
-- Keys are fixed-width text; amounts are double precision, not null, default 0;
-- flags hold 'Y' or 'T'. Savings balances and savings history are stored
-- credit-negative (a deposit is a negative amount); ledger amounts are positive
-- for debit.

-- Institution, office and system date: one row each.
create table pas_dper (
  nmlemb   varchar(60) not null,
  alamat   varchar(60),
  kota     varchar(30)
);

create table pas_kant (
  nokant   char(4) not null primary key,
  nmkant   varchar(50) not null,
  alamt1   varchar(60),
  alamt2   varchar(60),
  notelp   varchar(20),
  manajer  varchar(50),
  namadb   varchar(60)
);

-- stpros '1': the day is closed, no entries may be added or changed.
create table pas_hprs (
  tglsek   date not null,
  stpros   char(1) default '0' not null
);

-- Collectibility classes by days in arrears, with the allowance percentage.
create table pas_kolegrup (
  kode     char(1) not null primary key,
  ketera   varchar(50) not null,
  minhari  integer not null,
  maxhari  integer not null,
  percpp   double precision default 0 not null
);

-- Attendance codes of a group meeting.
create table pas_absen (
  kode     char(1) not null primary key,
  ketera   varchar(50) not null
);

create table kecamatan (
  idkecamatan   char(4) not null primary key,
  namakecamatan varchar(50) not null
);

-- flanggota 'Y': a village of the productive member programme.
create table desa (
  iddesa       char(6) not null primary key,
  namadesa     varchar(50) not null,
  idkecamatan  char(4) not null references kecamatan,
  flanggota    char(1) default 'Y' not null
);

-- Field officers' cash accounts: each is a ledger account.
create table gl_chart (
  noacct   char(10) not null primary key,
  nmacct   varchar(50) not null,
  stacct   char(1) default 'Y' not null,
  salawl   double precision default 0 not null
);

-- Ledger accounts that authorisation posts to, by kind: PKK, MGO, 4PR, SKR, BRC
-- (savings), KBJ, ASU, BUK (fees), MQS (muqasah). Product accounts are in pap_prpb,
-- the cash accounts in gl_teler.
create table gl_param (
  kode     varchar(10) not null primary key,
  noacct   char(10) not null references gl_chart
);

create table gl_teler (
  kdtelr   char(8) not null primary key,
  nmtelr   char(30) not null,
  noacct   char(10) not null references gl_chart
);

create table majelis (
  idmajelis    char(8) not null primary key,
  namamajelis  char(30) not null,
  iddesa       char(6) not null references desa,
  idkecamatan  char(4) not null references kecamatan,
  kdtelr       char(8) references gl_teler,
  harikump     integer default 1 not null
);

-- stsanggota: '0' registered (principal savings not yet paid), '1' active, '2' left.
-- kelomp: the sub-group inside the group.
create table anggota (
  idanggota   char(10) not null primary key,
  nama        char(30) not null,
  idmajelis   char(8) not null references majelis,
  kelomp      integer default 1 not null,
  tglregis    date,
  stsanggota  char(1) default '0' not null,
  alamat      varchar(60),
  fltabrc     char(1) default 'T' not null
);
create index anggota_majelis on anggota (idmajelis);

-- Savings balances: saw* the opening of the book year, sal* its movements.
-- Kinds: pkk principal savings (S.Pkk), mgo minggon, 4pr 4 %, skr voluntary
-- (sukarela), brc Tab.BRC.
create table anggota_saldo (
  idanggota  char(10) not null primary key references anggota,
  sawpkk     double precision default 0 not null,
  salpkk     double precision default 0 not null,
  sawmgo     double precision default 0 not null,
  salmgo     double precision default 0 not null,
  saw4pr     double precision default 0 not null,
  sal4pr     double precision default 0 not null,
  sawskr     double precision default 0 not null,
  salskr     double precision default 0 not null,
  sawbrc     double precision default 0 not null,
  salbrc     double precision default 0 not null
);

-- Savings history of the passbook kinds. jnapli: '1' S.Pkk, '2' minggon, '3' 4 %,
-- '4' voluntary. kdtran: 'SET' deposit, 'TAR' withdrawal.
create table anggota_htrn (
  idanggota  char(10) not null,
  tgltra     date not null,
  notran     char(15) not null,
  nourut     integer default 0 not null,
  kdtran     char(3) not null,
  jnapli     char(1) not null,
  jumtra     double precision default 0 not null,
  idinpt     char(10)
);
create index anggota_htrn_member on anggota_htrn (idanggota, tgltra);
create index anggota_htrn_notran on anggota_htrn (notran);

-- Financing products with their ledger accounts: principal receivable and
-- margin income.
create table pap_prpb (
  kdprod   char(3) not null primary key,
  nmprod   varchar(30) not null,
  jwaktu   integer default 50 not null,
  swaktu   varchar(5) default 'MGG' not null,
  pmargin  double precision default 0 not null,
  acpkk    char(10) not null references gl_chart,
  acmgn    char(10) not null references gl_chart
);

-- Financing purposes; jnuntuk '01' productive, '02' investment.
create table peruntukan (
  kode     char(3) not null primary key,
  ketera   varchar(50) not null,
  jnuntuk  char(2) not null
);

-- Financing accounts. stspyd: '0' approved, waiting for disbursement; '1' running;
-- '2' paid off. bay* are the fees charged with the disbursement.
create table pyd_mast (
  nompyd     char(12) not null primary key,
  idanggota  char(10) not null references anggota,
  kdprod     char(3) not null references pap_prpb,
  kdtuju     char(3) not null references peruntukan,
  pydke      integer default 1 not null,
  tglmohon   date,
  tgdrop     date,
  tglang     date,
  tgjtmp     date,
  plafon     double precision default 0 not null,
  margin     double precision default 0 not null,
  jwaktu     integer default 0 not null,
  swaktu     varchar(5) default 'MGG' not null,
  angpkk     double precision default 0 not null,
  angmgn     double precision default 0 not null,
  angmgo     double precision default 0 not null,
  bay4pr     double precision default 0 not null,
  baykbj     double precision default 0 not null,
  baydpp     double precision default 0 not null,
  stspyd     char(1) default '0' not null
);
create index pyd_mast_member on pyd_mast (idanggota);

-- Running balance of a disbursed financing: outstanding principal and margin,
-- installments still to pay, last payment date, days in arrears.
create table pyd_saldo (
  nompyd  char(12) not null primary key references pyd_mast,
  salpkk  double precision default 0 not null,
  salmgn  double precision default 0 not null,
  salcnt  integer default 0 not null,
  tgbyat  date,
  hartgk  integer default 0 not null
);

-- Installment schedule with the payment of each installment (flbyr 'Y').
-- Its account's foreign key: 03_keys.sql.
create table pyd_tabang (
  nompyd  char(12) not null,
  angke   integer not null,
  tglang  date not null,
  angpkk  double precision default 0 not null,
  angmgn  double precision default 0 not null,
  angmgo  double precision default 0 not null,
  flbyr   char(1) default 'T' not null,
  tglbyr  date,
  notran  char(15),
  primary key (nompyd, angke)
);
-- the first unpaid installment of an account, looked up on every payment
create index pyd_tabang_unpaid on pyd_tabang (nompyd, flbyr, angke);
-- the installments that fell due between two dates (arrears counts of the reports)
create index pyd_tabang_due on pyd_tabang (nompyd, tglang);

-- Ledger history; jumtra positive for debit. Primary key (notran, nourut):
-- 03_keys.sql.
create table gl_hstrn (
  notran  char(15) not null,
  nourut  integer not null,
  noacct  char(10) not null,
  tgltra  date not null,
  tglbyr  date,
  ketera  varchar(50),
  jumtra  double precision default 0 not null,
  idinpt  char(10)
);
create index gl_hstrn_account on gl_hstrn (noacct, tgltra);

-- Group-meeting transactions entered through the web service; flotor 'T' waits
-- for authorisation. Primary key notran: 03_keys.sql.
create table tra_mast (
  notran     char(15) not null,
  norefs     char(15),
  tgltra     date,
  tglbyr     date,
  iddesa     char(6),
  idmajelis  char(8),
  kdtelr     char(8),
  idinpt     char(10),
  flotor     char(1) default 'T' not null,
  idotor     char(10),
  tglotor    date
);
create index tra_mast_inputter on tra_mast (idinpt, flotor);

-- Member lines; deleting the header deletes its lines. conbyr is the number of
-- installments as entered; crepkk, cremgn and cremgo are their parts, debdrp the
-- disbursement taken. Keys (the header's, primary (notran, nourut)): 03_keys.sql.
create table tra_detl (
  notran     char(15) not null,
  nourut     integer not null,
  idanggota  char(10) not null,
  nompyd     char(12),
  debdrp     double precision default 0 not null,
  crelwk     double precision default 0 not null,
  creskr     double precision default 0 not null,
  cre4pr     double precision default 0 not null,
  crekbj     double precision default 0 not null,
  creasu     double precision default 0 not null,
  crepkk     double precision default 0 not null,
  cremgn     double precision default 0 not null,
  cremgo     double precision default 0 not null,
  crebuk     double precision default 0 not null,
  crebrc     double precision default 0 not null,
  conbyr     integer default 0 not null,
  deblwk     double precision default 0 not null,
  debskr     double precision default 0 not null,
  deb4pr     double precision default 0 not null,
  debmgo     double precision default 0 not null,
  debbrc     double precision default 0 not null,
  debmqs     double precision default 0 not null,
  absens     char(1),
  ketera     varchar(50)
);

-- Users known to the branch (their sign-in lives in the web service).
create table sec_user (
  userid     char(10) not null primary key,
  nmuser     varchar(30),
  stuser     char(1) default '1' not null
);

-- Ledger lines of one authorisation before they are summed per account.
create global temporary table gl_tmp (
  noacct  char(10) not null,
  ketera  varchar(50),
  jumtra  double precision default 0 not null
) on commit delete rows;

create generator gen_notran;
