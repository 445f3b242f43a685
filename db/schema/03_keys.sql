-- Keys of the tables that grow with every meeting: transactions, their lines, the
-- ledger history and the installment schedules. A normal creation runs this script
-- right after the others; a program that fills a new file in bulk (the demo data)
-- runs it once the rows are in, so that each index is built once instead of being
-- kept up to date row by row. The names are the same either way.

alter table tra_mast add constraint pk_tra_mast primary key (notran);

alter table tra_detl add constraint pk_tra_detl primary key (notran, nourut);

-- deleting the header deletes its lines
alter table tra_detl add constraint fk_tra_detl_tra_mast foreign key (notran)
  references tra_mast on delete cascade;

alter table gl_hstrn add constraint pk_gl_hstrn primary key (notran, nourut);

alter table pyd_tabang add constraint fk_pyd_tabang_pyd_mast foreign key (nompyd)
  references pyd_mast;
